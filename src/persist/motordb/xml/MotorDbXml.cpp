/*
 * Converts between the XML text of a motor database and the lists of records. For reading,
 * NextToken filters the parser's tokens, NextElement turns them into steps between child elements,
 * and one Read method per level consumes its element up to its end tag. Both directions let a
 * record list its own fields through VisitFields: one visitor parses attributes into them, the
 * other writes them out, so a new field needs no change here. Faults in the input leave through
 * Fail as exceptions, which drops whatever was read before.
 */
#include "persist/motordb/xml/MotorDbXml.h"

#include "persist/motordb/xml/MotorDbFileError.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <type_traits>

namespace jov::persist::motordb::motordbio {

namespace {

constexpr const char* kRootElement = "MotorDatabase";
constexpr const char* kManufacturerElement = "Manufacturer";
constexpr const char* kMotorElement = "Motor";
constexpr const char* kMotorTypeElement = "MotorType";
constexpr const char* kFeedbackTypeElement = "FeedbackType";
constexpr const char* kHallsElement = "Halls";
constexpr const char* kFormatAttribute = "format";
constexpr const char* kNameAttribute = "name";
constexpr const char* kClassAttribute = "class";
// Compared as text, so "01" or "1.0" is refused just as "2" is.
constexpr const char* kFormatVersion = "1";

std::string ToStd(QStringView text)
{
    return text.toString().toStdString();
}

/// Reads the layout element by element and turns every fault into one error with its line.
class DatabaseReader {
public:
    // The byte array borrows the caller's text instead of copying it, so that text must stay alive
    // and unchanged for as long as the reader is used.
    DatabaseReader(std::string_view xml, const std::string& fileName)
        : bytes_(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size()))), xml_(bytes_),
          fileName_(fileName)
    {}

    std::vector<MotorManufacturer> Read()
    {
        std::vector<MotorManufacturer> manufacturers;
        if (!NextElement()) {
            Fail("the file holds no motor database");
        }
        ExpectElement(kRootElement);
        const std::string format = RequiredAttribute(kFormatAttribute);
        if (format != kFormatVersion) {
            Fail("unknown database format \"" + format + "\"");
        }
        // This loop and the nested ones work only if the body consumes each child whole, end tag
        // included. For <Manufacturer><Motor/></Manufacturer>, ReadMotor takes the end of Motor,
        // so the next false that ReadManufacturer sees is the end of its own element. A body that
        // returned early would make the outer loop stop too soon.
        while (NextElement()) {
            ExpectElement(kManufacturerElement);
            manufacturers.push_back(ReadManufacturer());
        }
        // Anything after the root element is a fault the XML reader reports.
        while (!xml_.atEnd()) {
            // Reading on to the end of the document is what brings trailing faults to light;
            // comments and white space after the root element pass.
            if (NextToken() == QXmlStreamReader::StartElement) {
                Fail("more than one root element");
            }
        }
        return manufacturers;
    }

private:
    MotorManufacturer ReadManufacturer()
    {
        MotorManufacturer manufacturer;
        manufacturer.name = RequiredAttribute(kNameAttribute);
        while (NextElement()) {
            ExpectElement(kMotorElement);
            manufacturer.motors.push_back(ReadMotor());
        }
        return manufacturer;
    }

    MotorEntry ReadMotor()
    {
        MotorEntry motor;
        motor.name = RequiredAttribute(kNameAttribute);
        while (NextElement()) {
            // This view points into the reader and is good only until the next token is read, so
            // the comparisons must come before ReadFields moves on.
            const QStringView element = xml_.name();
            if (element == QLatin1String(kMotorTypeElement)) {
                // The three child elements may come in any order and each may be absent. A
                // repeated one is refused rather than silently replacing the first.
                Once(motor.motorType != nullptr, kMotorTypeElement);
                const std::string className = RequiredAttribute(kClassAttribute);
                // The class attribute decides which record is built, so it has to be read before
                // the other attributes have a place to go.
                std::shared_ptr<MotorType> type = CreateMotorType(className);
                if (!type) {
                    Fail("unknown motor type \"" + className + "\"");
                }
                ReadFields(*type);
                motor.motorType = std::move(type);
            } else if (element == QLatin1String(kFeedbackTypeElement)) {
                Once(motor.feedbackType != nullptr, kFeedbackTypeElement);
                const std::string className = RequiredAttribute(kClassAttribute);
                std::shared_ptr<FeedbackType> type = CreateFeedbackType(className);
                if (!type) {
                    Fail("unknown feedback type \"" + className + "\"");
                }
                ReadFields(*type);
                motor.feedbackType = std::move(type);
            } else if (element == QLatin1String(kHallsElement)) {
                Once(motor.halls != nullptr, kHallsElement);
                auto halls = std::make_shared<HallsSettings>();
                ReadFields(*halls);
                motor.halls = std::move(halls);
            } else {
                Fail("unexpected element <" + ToStd(element) + "> in <" + kMotorElement + ">");
            }
        }
        return motor;
    }

    /// Fills a record from the attributes of the current element, which must have no content.
    template <class Record>
    void ReadFields(Record& record)
    {
        AttributeFields fields(*this);
        // The attributes belong to the start tag and must be read before NextElement moves off it.
        // That call then also consumes the end tag: an empty element such as <Halls/> still yields
        // a start and an end token.
        record.VisitFields(fields);
        if (NextElement()) {
            Fail("unexpected element <" + ToStd(xml_.name()) + ">");
        }
    }

    /// A field missing from the file keeps the value the record was constructed with; attributes
    /// that no field names are ignored, so that files of a later format with more fields still read.
    class AttributeFields : public FieldVisitor {
    public:
        explicit AttributeFields(DatabaseReader& reader) : reader_(reader) {}

        void Field(const char* name, std::int32_t& value) override { ParseNumber(name, value); }
        void Field(const char* name, std::uint8_t& value) override { ParseNumber(name, value); }
        void Field(const char* name, double& value) override { ParseNumber(name, value); }
        void Field(const char* name, std::string& value) override
        {
            // An attribute that is present but empty does overwrite the value with an empty
            // string; only an absent one leaves the default.
            if (const auto text = reader_.Attribute(name)) {
                value = *text;
            }
        }

    private:
        // Accepts a text only if from_chars consumes it to the last character, independent of the
        // locale. "12" is read, while "12 ", "+12" and "12abc" are not numbers. For the one-byte
        // field, "300" is out of range and "-1" is not a number, because unsigned parsing takes no
        // minus sign.
        template <class T>
        void ParseNumber(const char* name, T& value)
        {
            const auto text = reader_.Attribute(name);
            if (!text) {
                return;
            }
            T parsed{};
            const char* first = text->data();
            const char* last = first + text->size();
            const auto [end, error] = std::from_chars(first, last, parsed);
            if (error == std::errc::result_out_of_range) {
                reader_.Fail("the value of " + std::string(name) + " is out of range: \"" + *text + "\"");
            }
            if (error != std::errc{} || end != last || first == last) {
                reader_.Fail("the value of " + std::string(name) + " is not a number: \"" + *text + "\"");
            }
            if constexpr (std::is_floating_point_v<T>) {
                // from_chars understands "inf" and "nan" as floating-point values, so they reach
                // this point without an error. WriteNumber refuses them too, which keeps both
                // directions alike.
                if (!std::isfinite(parsed)) {
                    reader_.Fail("the value of " + std::string(name) + " is not a finite number: \"" + *text + "\"");
                }
            }
            // Assigned last, so a refused text never reaches the record's field.
            value = parsed;
        }

        DatabaseReader& reader_;
    };

    /// Moves to the next child element of the current one: true at its start, false at the end of
    /// the current element.
    bool NextElement()
    {
        for (;;) {
            switch (NextToken()) {
                case QXmlStreamReader::StartElement: return true;
                case QXmlStreamReader::EndElement: return false;
                case QXmlStreamReader::EndDocument: return false;
                // The start of the document, white space, comments and processing instructions are
                // passed over here.
                default: break;
            }
        }
    }

    // The reader advances nowhere else, so these checks hold at each level of the document and the
    // callers need none of their own. After an error the parser gives no further useful tokens,
    // hence the test comes before the token is looked at.
    QXmlStreamReader::TokenType NextToken()
    {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (xml_.hasError()) {
            Fail(xml_.errorString().toStdString());
        }
        switch (token) {
            case QXmlStreamReader::DTD: Fail("a document type declaration is not allowed"); break;
            case QXmlStreamReader::EntityReference: Fail("undefined entity \"" + ToStd(xml_.name()) + "\""); break;
            case QXmlStreamReader::Characters:
                // Indentation between elements arrives as characters as well and must pass. The
                // message quotes at most 40 characters, so a long stray text cannot swamp it.
                if (!xml_.isWhitespace()) {
                    Fail("unexpected text \"" + ToStd(xml_.text().left(40)) + "\"");
                }
                break;
            default: break;
        }
        return token;
    }

    // The comparison respects case, so <motor> does not pass for <Motor>. It must run while the
    // reader still stands on the start tag.
    void ExpectElement(const char* name)
    {
        if (xml_.name() != QLatin1String(name)) {
            Fail("expected <" + std::string(name) + ">, found <" + ToStd(xml_.name()) + ">");
        }
    }

    void Once(bool alreadyRead, const char* element)
    {
        if (alreadyRead) {
            Fail("a second <" + std::string(element) + "> in one motor");
        }
    }

    // The empty optional separates a missing attribute from an empty one; value() alone would give
    // an empty text for both.
    std::optional<std::string> Attribute(const char* name) const
    {
        const QXmlStreamAttributes attributes = xml_.attributes();
        if (!attributes.hasAttribute(QLatin1String(name))) {
            return std::nullopt;
        }
        return ToStd(attributes.value(QLatin1String(name)));
    }

    // Demands presence, not content: name="" passes and gives an empty name.
    std::string RequiredAttribute(const char* name)
    {
        auto value = Attribute(name);
        if (!value) {
            Fail("<" + ToStd(xml_.name()) + "> has no attribute " + name);
        }
        return *value;
    }

    // The line is the reader's current position, so this has to be called before moving on; for a
    // tag spread over several lines it is where the tag was read to, not where it began. Being
    // noreturn, it lets callers go on without an else, as ReadMotor does when it dereferences
    // `type` after the null check.
    [[noreturn]] void Fail(const std::string& what) const
    {
        const long long line = xml_.lineNumber() > 0 ? xml_.lineNumber() : 1;
        throw MotorDbFileError(MotorDbFileError::Reason::Damaged, line,
                               "Motor database file \"" + fileName_ + "\" is damaged at line " + std::to_string(line) +
                                   ": " + what);
    }

    // Must stay declared before `xml_`: members are initialised in declaration order, and the
    // parser is constructed from this array.
    QByteArray bytes_;
    QXmlStreamReader xml_;
    std::string fileName_;
};

/// Writes a record's fields as attributes of the current element, in record order.
class AttributeWriter : public FieldVisitor {
public:
    explicit AttributeWriter(QXmlStreamWriter& xml) : xml_(xml) {}

    void Field(const char* name, std::int32_t& value) override { WriteNumber(name, value); }
    void Field(const char* name, std::uint8_t& value) override { WriteNumber(name, static_cast<int>(value)); }
    void Field(const char* name, double& value) override { WriteNumber(name, value); }
    void Field(const char* name, std::string& value) override { WriteText(xml_, name, value); }

    // Static because manufacturer and motor names are written without a visitor. Bytes are
    // compared as unsigned: the UTF-8 bytes of a letter such as "ü" are negative where char is
    // signed and would otherwise count as control characters. Markup characters like & and < need
    // no check, since QXmlStreamWriter escapes them.
    static void WriteText(QXmlStreamWriter& xml, const char* name, const std::string& value)
    {
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                throw std::invalid_argument(std::string("The text of ") + name +
                                            " holds a control character that a motor database file cannot hold: \"" +
                                            value + "\"");
            }
        }
        xml.writeAttribute(QLatin1String(name), QString::fromStdString(value));
    }

private:
    /// Shortest text that reads back to the same value, independent of the locale.
    template <class T>
    void WriteNumber(const char* name, T value)
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) {
                throw std::invalid_argument(std::string("The value of ") + name + " is not a finite number");
            }
        }
        char buffer[64];
        // Without a format argument to_chars picks the shortest exact form, so 0.1 becomes "0.1".
        // A double needs at most 24 characters that way and fits the buffer. No terminating zero
        // is written, so the length comes from `result.ptr`.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        xml_.writeAttribute(QLatin1String(name), QString::fromLatin1(buffer, result.ptr - buffer));
    }

    QXmlStreamWriter& xml_;
};

// A null class name leaves out the class attribute, as for the halls, which have a single record
// type. The attributes must follow writeEmptyElement directly, because the next element written
// closes the tag; no writeEndElement belongs to it.
template <class Record>
void WriteRecordElement(QXmlStreamWriter& xml, const char* element, const char* className, Record& record)
{
    xml.writeEmptyElement(QLatin1String(element));
    if (className != nullptr) {
        xml.writeAttribute(QLatin1String(kClassAttribute), QLatin1String(className));
    }
    AttributeWriter fields(xml);
    record.VisitFields(fields);
}

}  // namespace

std::vector<MotorManufacturer> ParseMotorDatabase(std::string_view xml, const std::string& fileName)
{
    // The records hold their own copies of the text, so the result may outlive both the temporary
    // reader and `xml`.
    return DatabaseReader(xml, fileName).Read();
}

std::string FormatMotorDatabase(const std::vector<MotorManufacturer>& manufacturers)
{
    QByteArray document;
    QXmlStreamWriter xml(&document);
    // The line breaks and indentation added here come back on reading as white-space text, which
    // NextToken lets pass.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QLatin1String(kRootElement));
    xml.writeAttribute(QLatin1String(kFormatAttribute), QLatin1String(kFormatVersion));
    for (const MotorManufacturer& manufacturer : manufacturers) {
        xml.writeStartElement(QLatin1String(kManufacturerElement));
        AttributeWriter::WriteText(xml, kNameAttribute, manufacturer.name);
        for (const MotorEntry& motor : manufacturer.motors) {
            xml.writeStartElement(QLatin1String(kMotorElement));
            AttributeWriter::WriteText(xml, kNameAttribute, motor.name);
            // The records are shared with the caller's list; visiting for writing changes none of them.
            if (motor.motorType) {
                WriteRecordElement(xml, kMotorTypeElement, motor.motorType->ClassName(), *motor.motorType);
            }
            if (motor.feedbackType) {
                WriteRecordElement(xml, kFeedbackTypeElement, motor.feedbackType->ClassName(), *motor.feedbackType);
            }
            if (motor.halls) {
                WriteRecordElement(xml, kHallsElement, nullptr, *motor.halls);
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return document.toStdString();
}

}  // namespace jov::persist::motordb::motordbio
