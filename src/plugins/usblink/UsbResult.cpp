/*
 * Turns USB result codes into libusb's names for the diagnostics.
 */
#include "plugins/usblink/IUsbBackend.h"

namespace jov::motion::fieldbus::usblink::usb_result {

// Returns string literals, so the caller frees nothing and may keep the pointer. Positive values
// and unlisted negative ones fall to the default. A short write that libusb itself accepted is
// reported with code 0, hence a name for success too.
const char* Name(int code)
{
    switch (code) {
        case Success: return "LIBUSB_SUCCESS";
        case IoError: return "LIBUSB_ERROR_IO";
        case InvalidParameter: return "LIBUSB_ERROR_INVALID_PARAM";
        case AccessDenied: return "LIBUSB_ERROR_ACCESS";
        case NoDevice: return "LIBUSB_ERROR_NO_DEVICE";
        case NotFound: return "LIBUSB_ERROR_NOT_FOUND";
        case Busy: return "LIBUSB_ERROR_BUSY";
        case Timeout: return "LIBUSB_ERROR_TIMEOUT";
        case Overflow: return "LIBUSB_ERROR_OVERFLOW";
        case Pipe: return "LIBUSB_ERROR_PIPE";
        case Interrupted: return "LIBUSB_ERROR_INTERRUPTED";
        case NoMemory: return "LIBUSB_ERROR_NO_MEM";
        case NotSupported: return "LIBUSB_ERROR_NOT_SUPPORTED";
        case Other: return "LIBUSB_ERROR_OTHER";
        default: return "UNKNOWN";
    }
}

}  // namespace jov::motion::fieldbus::usblink::usb_result
