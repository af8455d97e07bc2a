/*
 * Implements the USB layer on libusb: it lists the devices that carry the given ids and opens one
 * of them by its bus and port position. Both paths first check that the context was initialised,
 * then take a fresh device list and filter it with the same id test. An opened device shares
 * ownership of the context with the backend, so it may outlive the backend. Failures come back as
 * libusb codes, whose values are those of usb_result.
 */
#include "plugins/usblink/LibusbBackend.h"

#include <libusb.h>

#include <algorithm>
#include <array>

namespace jov::motion::fieldbus::usblink {

// A failed libusb_init is remembered rather than thrown: the backend still constructs, and each
// ListDevices or Open returns the stored code. Only a context that was really initialised is given
// to libusb_exit.
struct LibusbBackend::Context {
    libusb_context* context = nullptr;
    int initResult = LIBUSB_SUCCESS;

    Context() { initResult = libusb_init(&context); }
    ~Context()
    {
        if (initResult == LIBUSB_SUCCESS)
            libusb_exit(context);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

namespace {

// The longest serial number a USB string descriptor carries.
constexpr int kMaxSerialLength = 126;
constexpr int kDriveInterface = 0;

// Bus 3 with ports 1 and 4 gives "3-1.4". Open compares this text with the one ListDevices handed
// out, so both must keep building it here.
std::string Topology(libusb_device* device)
{
    std::array<std::uint8_t, 8> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
    std::string text = std::to_string(libusb_get_bus_number(device));
    // A root hub has depth 0 and a failed query a negative one; either way the loop is skipped and
    // the bus number stands alone.
    for (int i = 0; i < depth; ++i)
        text += (i == 0 ? "-" : ".") + std::to_string(ports[static_cast<std::size_t>(i)]);
    return text;
}

// A device whose descriptor cannot be read counts as no match, so one bad device does not end the
// search.
bool HasIds(libusb_device* device, std::uint16_t vendorId, std::uint16_t productId)
{
    libusb_device_descriptor descriptor{};
    return libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS && descriptor.idVendor == vendorId &&
           descriptor.idProduct == productId;
}

// The serial number when the device has one and lets it be read; printable
// ASCII only, since whatever the drive sends here is no trusted text.
std::string SerialNumber(libusb_device* device)
{
    libusb_device_descriptor descriptor{};
    // Index 0 is USB's way of saying that the device has no such string.
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS || descriptor.iSerialNumber == 0)
        return {};
    libusb_device_handle* handle = nullptr;
    if (libusb_open(device, &handle) != LIBUSB_SUCCESS)
        return {};
    std::array<unsigned char, kMaxSerialLength + 1> text{};
    const int length = libusb_get_string_descriptor_ascii(handle, descriptor.iSerialNumber, text.data(),
                                                          static_cast<int>(text.size()));
    libusb_close(handle);
    // The buffer has one byte more than the longest serial, for the terminating zero; a negative
    // length is a libusb error code.
    if (length <= 0 || length > kMaxSerialLength)
        return {};
    std::string serial(text.begin(), text.begin() + length);
    // One unfit character, a space included, discards the whole serial instead of being cut out,
    // so a shortened number never passes for the real one.
    if (!std::all_of(serial.begin(), serial.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        return {};
    return serial;
}

// The device list of a context, freed with it.
class DeviceList {
public:
    explicit DeviceList(libusb_context* context) { count_ = libusb_get_device_list(context, &devices_); }
    ~DeviceList()
    {
        // The 1 also drops the list's reference on each device. A device opened meanwhile stays
        // valid, because its handle holds a reference of its own.
        if (count_ >= 0)
            libusb_free_device_list(devices_, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    int Result() const { return count_ < 0 ? static_cast<int>(count_) : LIBUSB_SUCCESS; }
    libusb_device* const* begin() const { return devices_; }
    // After a failed listing the count is negative; taking it as 0 makes the range empty.
    libusb_device* const* end() const { return devices_ + std::max<ssize_t>(count_, 0); }

private:
    libusb_device** devices_ = nullptr;
    ssize_t count_ = -1;
};

class LibusbDevice : public IUsbDevice {
public:
    LibusbDevice(std::shared_ptr<LibusbBackend::Context> context, libusb_device_handle* handle)
        : context_(std::move(context)), handle_(handle)
    {}
    // The interface must be released before the handle is closed. context_ is let go only after
    // this body, so libusb_exit cannot run ahead of the close.
    ~LibusbDevice() override
    {
        libusb_release_interface(handle_, kDriveInterface);
        libusb_close(handle_);
    }
    LibusbDevice(const LibusbDevice&) = delete;
    LibusbDevice& operator=(const LibusbDevice&) = delete;

    std::vector<UsbEndpoint> Endpoints() override
    {
        std::vector<UsbEndpoint> endpoints;
        libusb_config_descriptor* config = nullptr;
        // A device without a readable active configuration yields an empty list, which
        // UsbTransport treats as a device lacking its pipes.
        if (libusb_get_active_config_descriptor(libusb_get_device(handle_), &config) != LIBUSB_SUCCESS)
            return endpoints;
        if (config->bNumInterfaces > kDriveInterface && config->interface[kDriveInterface].num_altsetting > 0) {
            const libusb_interface_descriptor& setting = config->interface[kDriveInterface].altsetting[0];
            for (int i = 0; i < setting.bNumEndpoints; ++i) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[i];
                // The fields are copied, so the result stays valid once the descriptor is freed
                // below.
                endpoints.push_back({endpoint.bEndpointAddress,
                                     (endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK,
                                     endpoint.wMaxPacketSize});
            }
        }
        libusb_free_config_descriptor(config);
        return endpoints;
    }

    int BulkTransfer(std::uint8_t endpoint, std::uint8_t* data, int length, int* transferred,
                     unsigned timeoutMs) override
    {
        *transferred = 0;
        // The direction comes from bit 7 of the endpoint address. To libusb a time-out of 0 means
        // waiting without limit.
        return libusb_bulk_transfer(handle_, endpoint, data, length, transferred, timeoutMs);
    }

private:
    std::shared_ptr<LibusbBackend::Context> context_;
    libusb_device_handle* handle_;
};

}  // namespace

LibusbBackend::LibusbBackend() : context_(std::make_shared<Context>())
{}

LibusbBackend::~LibusbBackend() = default;

int LibusbBackend::ListDevices(std::uint16_t vendorId, std::uint16_t productId, std::vector<UsbDeviceRecord>& devices)
{
    devices.clear();
    if (context_->initResult != LIBUSB_SUCCESS)
        return context_->initResult;
    const DeviceList list(context_->context);
    if (list.Result() != LIBUSB_SUCCESS)
        return list.Result();
    for (libusb_device* device : list) {
        // Ids are tested first because reading the serial number opens the device; others on the
        // bus are left alone. A drive whose serial cannot be read is still listed, with an empty
        // one.
        if (HasIds(device, vendorId, productId))
            devices.push_back({Topology(device), SerialNumber(device)});
    }
    return LIBUSB_SUCCESS;
}

std::unique_ptr<IUsbDevice> LibusbBackend::Open(std::uint16_t vendorId, std::uint16_t productId,
                                                const std::string& topology, int& result)
{
    result = context_->initResult;
    if (result != LIBUSB_SUCCESS)
        return nullptr;
    const DeviceList list(context_->context);
    result = list.Result();
    if (result != LIBUSB_SUCCESS)
        return nullptr;
    // The ids are checked again along with the position, since another device may have been
    // plugged into that port since the listing.
    const auto found = std::find_if(list.begin(), list.end(), [&](libusb_device* device) {
        return HasIds(device, vendorId, productId) && Topology(device) == topology;
    });
    if (found == list.end()) {
        result = LIBUSB_ERROR_NO_DEVICE;
        return nullptr;
    }
    libusb_device_handle* handle = nullptr;
    result = libusb_open(*found, &handle);
    if (result != LIBUSB_SUCCESS)
        return nullptr;
    // A kernel driver that took the interface gives it back while the plug-in has it.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    result = libusb_claim_interface(handle, kDriveInterface);
    if (result != LIBUSB_SUCCESS) {
        // The handle has no owner yet, so it is closed by hand; result keeps the code of the
        // failed claim.
        libusb_close(handle);
        return nullptr;
    }
    return std::make_unique<LibusbDevice>(context_, handle);
}

}  // namespace jov::motion::fieldbus::usblink
