#include "comm/CommLogger.h"

#include "channel/StatusClass.h"
#include "comm/EcatErrorTexts.h"
#include "comm/StatusTexts.h"

#include <cctype>
#include <cstdio>

namespace jov::motion::fieldbus {

namespace {

constexpr std::int32_t kNetworkKind = log_kind::Network;
constexpr std::int32_t kSdoKind = log_kind::Sdo;
constexpr std::int32_t kPdoKind = log_kind::Pdo;

char KindLetter(std::int32_t kind)
{
    switch (kind) {
        case kNetworkKind: return 'N';
        case kSdoKind: return 'S';
        case kPdoKind: return 'P';
        default: return '?';
    }
}

void AppendFormatted(std::string& out, const char* format, unsigned int value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// "<what> 0x<code>", then ": " and the code's meaning when it has one.
void AppendCode(std::string& out, const char* what, const char* format, unsigned int code, std::string_view meaning)
{
    out += what;
    AppendFormatted(out, format, code);
    if (!meaning.empty())
        (out += ": ") += meaning;
}

}  // namespace

CommLogger::BlockLineProducer::BlockLineProducer(bool sent, std::int32_t node, std::int32_t kind,
                                                 const std::uint8_t* bytes, std::uint32_t length)
    : sent_(sent), node_(node), kind_(kind)
{
    if (bytes != nullptr)
        bytes_.assign(bytes, bytes + length);
}

void CommLogger::BlockLineProducer::Render(std::string& out)
{
    out.clear();
    out += KindLetter(kind_);
    out += sent_ ? " T " : " R ";
    AppendFormatted(out, "%3x", static_cast<unsigned int>(node_));
    out += ':';
    for (const std::uint8_t byte : bytes_)
        AppendFormatted(out, " %02x", byte);
}

CommLogger::ErrorLineProducer::ErrorLineProducer(std::int32_t node, std::int32_t kind, bool errorDetail,
                                                 std::int32_t code, std::int32_t detail)
    : node_(node), kind_(kind), errorDetail_(errorDetail), code_(code), detail_(detail)
{}

void CommLogger::ErrorLineProducer::Render(std::string& out)
{
    using host::comm::NetworkStateTexts;
    using host::comm::SdoStatusTexts;

    out = " ERROR: ";
    AppendFormatted(out, "%x", static_cast<unsigned int>(node_));
    out += " - ";
    const auto code = static_cast<std::uint32_t>(code_);
    switch (kind_) {
        case kNetworkKind:
            out += "Network Message Processing Failed";
            if (code < NetworkStateTexts.size())
                (out += ": ") += NetworkStateTexts[code];
            // The AL status code of the slave that refused the change.
            if (detail_ != 0) {
                const auto alCode = static_cast<std::uint16_t>(detail_);
                AppendCode(out, ", AL status code ", "0x%04X", alCode, host::comm::AlStatusCodeText(alCode));
            }
            break;
        case kSdoKind:
            if (code >= SdoStatusTexts.size()) {
                // Beyond the status classes: the abort code of a CoE slave.
                if (host::comm::IsSdoAbortCode(code))
                    AppendCode(out, "SDO Abort ", "0x%08X", code, host::comm::SdoAbortText(code));
                else
                    out += "Unknown SDO Error";
                break;
            }
            out += SdoStatusTexts[code];
            if (errorDetail_)
                (out += ": ") += host::comm::DescribeStatusDetail(code_, detail_);
            break;
        case kPdoKind: out += "PDO Exchange Failed"; break;
        case log_kind::Mailbox:
            AppendCode(out, "Mailbox Error ", "0x%04X", code & 0xFFFF,
                       host::comm::MailboxErrorText(static_cast<std::uint16_t>(code)));
            break;
        case log_kind::Emergency: AppendCode(out, "CoE Emergency ", "0x%04X", code & 0xFFFF, {}); break;
        default: break;
    }
}

CommLogger::CommLogger() : CommLogger(&std::chrono::steady_clock::now)
{}

CommLogger::CommLogger(Clock clock) : clock_(std::move(clock))
{}

CommLogger::~CommLogger()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopped_ = true;
    }
    wakeup_.notify_all();
    if (writer_.joinable())
        writer_.join();
}

bool CommLogger::Open(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (file_ != nullptr)
        return false;
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!file->is_open())
        return false;
    file_ = std::move(file);
    stopped_ = false;
    try {
        writer_ = std::thread(&CommLogger::RunWriter, this);
    } catch (const std::system_error&) {
        stopped_ = true;
        file_.reset();
        return false;
    }
    return true;
}

bool CommLogger::Enqueue(std::unique_ptr<ILineGenerator> line)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopped_)
            return false;
        queue_.push_back(std::move(line));
    }
    wakeup_.notify_one();
    return true;
}

bool CommLogger::LogBlock(bool sent, std::int32_t node, std::int32_t kind, const std::uint8_t* bytes,
                          std::uint32_t length, bool force)
{
    if (!force && !verbose_.load())
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopped_ || !(verbose_.load() || force))
            return false;
    }
    // The copy of the bytes is made outside the lock; a logger that stops in
    // between simply refuses the line.
    return Enqueue(std::make_unique<BlockLineProducer>(sent, node, kind, bytes, length));
}

void CommLogger::LogError(std::int32_t node, std::int32_t kind, std::int32_t code, std::int32_t detail)
{
    Enqueue(std::make_unique<ErrorLineProducer>(node, kind, errorDetail_.load(), code, detail));
}

void CommLogger::LogMessage(const std::string& text)
{
    Enqueue(std::make_unique<MessageGenerator>(text));
}

void CommLogger::SetVerbose(bool verbose)
{
    std::lock_guard<std::mutex> guard(lock_);
    verbose_ = verbose;
}

void CommLogger::SetErrorDetail(bool errorDetail)
{
    errorDetail_.store(errorDetail);
}

bool CommLogger::GetErrorDetail()
{
    return errorDetail_.load();
}

void CommLogger::RunWriter()
{
    const auto startTime = clock_();
    std::string text;
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wakeup_.wait(guard, [this] { return stopped_ || !queue_.empty(); });
        if (queue_.empty())
            break;  // stopped, and every line queued before is written
        std::unique_ptr<ILineGenerator> line = std::move(queue_.front());
        queue_.pop_front();
        guard.unlock();

        line->Render(text);
        const std::chrono::duration<double, std::milli> elapsed = clock_() - startTime;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%12.3f | ", elapsed.count());
        *file_ << stamp << text << '\n';
        file_->flush();

        guard.lock();
    }
}

std::string CommLogger::FileNameFor(const std::string& linkName)
{
    if (linkName.empty())
        return "CommLog.txt";
    constexpr std::size_t kMaxNameLength = 64;
    std::string name = "CommLog_";
    for (const char c : linkName.substr(0, kMaxNameLength)) {
        const auto u = static_cast<unsigned char>(c);
        name += (std::isalnum(u) != 0 && u < 0x80) || c == '-' || c == '_' ? c : '_';
    }
    return name + ".txt";
}

}  // namespace jov::motion::fieldbus
