/*
 * Checks the translation between the motor records and their XML text in both directions. The
 * records expose their fields through FieldVisitor, so the visitors here can fill, print or name
 * the fields of any record class without knowing it. The round trip fills records, formats and
 * parses them, and compares printed dumps; a second test pins the attribute names and their order.
 * The remaining tests cover absent fields, damaged documents, which must be refused with the right
 * line, and text that XML cannot hold.
 */
#include "persist/motordb/xml/MotorDbFileError.h"
#include "persist/motordb/xml/MotorDbXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace jov::persist::motordb::motordbio;

/// Gives every field a value of its own, unlike the constructed one.
class FillFields : public FieldVisitor {
public:
    // The shared counter makes neighbouring numbers differ, so two swapped fields are noticed. The
    // first numeric field, if it is of this type, becomes -1001, which also tests the sign.
    void Field(const char*, std::int32_t& value) override { value = -1000 - ++counter_; }
    // The value must stay within 255 to remain distinct. Filled starts a new counter for each
    // record, and the longest field lists checked below have 20 names, so it ends at 120 at most.
    void Field(const char*, std::uint8_t& value) override { value = static_cast<std::uint8_t>(100 + ++counter_); }
    // These values need up to 17 digits to read back unchanged. With the counter at 1, the addend
    // moves 0.1 to the next double, 0.10000000000000002; with the counter at 3, the product alone
    // is 0.30000000000000004. Writing fewer digits would make the dumps differ.
    void Field(const char*, double& value) override { value = 0.1 * ++counter_ + 1e-17; }
    // The field's name makes the text distinct, and the rest needs care in an attribute: markup
    // characters, both quotes, and a non-ASCII character in UTF-8. An XML parser turns a literal
    // tab in an attribute into a space, so the tab survives only as a character reference.
    void Field(const char* name, std::string& value) override { value = std::string(name) + " <&\"'>\t" + "\xC2\xB0"; }

private:
    int counter_ = 0;
};

/// Lists every field as "name=value", doubles to the last bit.
class DumpFields : public FieldVisitor {
public:
    void Field(const char* name, std::int32_t& value) override { out_ << name << '=' << value << ';'; }
    // Without the conversion the stream would print the byte as a character.
    void Field(const char* name, std::uint8_t& value) override { out_ << name << '=' << int(value) << ';'; }
    void Field(const char* name, double& value) override { out_ << name << '=' << std::hexfloat << value << ';'; }
    void Field(const char* name, std::string& value) override { out_ << name << "=[" << value << "];"; }
    std::string Text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// The record is taken as non-const because VisitFields hands out references to the fields,
// although DumpFields changes none of them.
template <class Record>
std::string Dump(Record& record)
{
    DumpFields dump;
    record.VisitFields(dump);
    return dump.Text();
}

// Pass a const list: for a non-const vector the template above would be the better match, and it
// would not compile, as a vector has no VisitFields.
std::string Dump(const std::vector<MotorManufacturer>& list)
{
    std::string text;
    for (const MotorManufacturer& manufacturer : list) {
        text += "manufacturer [" + manufacturer.name + "]\n";
        for (const MotorEntry& motor : manufacturer.motors) {
            text += " motor [" + motor.name + "]\n";
            // A null record leaves no line, so a record lost or invented on the way changes the
            // text. The kind is printed separately because it is not among the visited fields.
            if (motor.motorType) {
                text += "  " + std::string(motor.motorType->ClassName()) + " kind " +
                        std::to_string(motor.motorType->kind) + ": " + Dump(*motor.motorType) + "\n";
            }
            if (motor.feedbackType) {
                text += "  " + std::string(motor.feedbackType->ClassName()) + " kind " +
                        std::to_string(motor.feedbackType->kind) + ": " + Dump(*motor.feedbackType) + "\n";
            }
            if (motor.halls) {
                text += "  halls: " + Dump(*motor.halls) + "\n";
            }
        }
    }
    return text;
}

template <class Record>
std::shared_ptr<Record> Filled(std::shared_ptr<Record> record)
{
    FillFields fill;
    record->VisitFields(fill);
    return record;
}

TEST(MotorDbXml, EveryRecordClassRoundTripsWithAllItsFields)
{
    const std::vector<std::string> motorClasses{"VoiceCoil", "PermanentMagnetBrush", "PermanentMagnetBrushless",
                                                "ACInduction", "Stepper"};
    const std::vector<std::string> feedbackClasses{"IncrementalEncoder", "Resolver", "EnDat2_1", "EnDat2_2", "BiSS_C",
                                                   "Hiperface",          "SinCos",   "Tamagawa", "SSI"};
    MotorManufacturer manufacturer{"Acme & Sons <\"GmbH\">\t\xC3\xA9", {}};
    // Nine motors, one per feedback class, of which the first five also get a motor type and the
    // even ones get halls. This mixes present and absent records: motor 3 has ACInduction and
    // EnDat2_2 without halls, motor 8 has SSI and halls but no motor type.
    for (std::size_t i = 0; i < feedbackClasses.size(); ++i) {
        MotorEntry motor{"motor " + std::to_string(i), nullptr, nullptr, nullptr};
        if (i < motorClasses.size()) {
            motor.motorType = Filled<MotorType>(CreateMotorType(motorClasses[i]));
        }
        motor.feedbackType = Filled<FeedbackType>(CreateFeedbackType(feedbackClasses[i]));
        if (i % 2 == 0) {
            motor.halls = Filled(std::make_shared<HallsSettings>());
        }
        manufacturer.motors.push_back(motor);
    }
    manufacturer.motors.push_back({"no records", nullptr, nullptr, nullptr});
    // The second manufacturer has an empty name and no motors. It must come back as it is, since
    // an empty name is valid while a missing name attribute is refused, as the damaged cases show.
    const std::vector<MotorManufacturer> written{manufacturer, {"", {}}};

    const std::vector<MotorManufacturer> read = ParseMotorDatabase(FormatMotorDatabase(written), "round trip");

    // The records are held by pointer and the parsed ones are new objects, so their contents are
    // compared as text.
    EXPECT_EQ(Dump(read), Dump(written));
    // The kinds in both dumps come from the same creating functions, so the dumps would agree even
    // on a wrong kind. These two checks compare against the named constants instead.
    EXPECT_EQ(read[0].motors[3].motorType->kind, MotorType::kACInduction);
    EXPECT_EQ(read[0].motors[8].feedbackType->kind, FeedbackType::kSSI);
}

/// Lists the names of the fields, in the order visited.
class FieldNameList : public FieldVisitor {
public:
    void Field(const char* name, std::int32_t&) override { Add(name); }
    void Field(const char* name, std::uint8_t&) override { Add(name); }
    void Field(const char* name, double&) override { Add(name); }
    void Field(const char* name, std::string&) override { Add(name); }
    std::string Text() const { return names_; }

private:
    // The separator goes before each name but the first, which gives the single-spaced form of the
    // expected strings.
    void Add(const char* name) { names_ += (names_.empty() ? "" : " ") + std::string(name); }
    std::string names_;
};

// The attribute names are the file's format, which databases written by earlier versions keep.
TEST(MotorDbXml, EveryRecordClassStoresItsFieldsUnderTheFilesNamesInOrder)
{
    // The fields common to the motor classes come first, followed by those of the class itself.
    // The trailing space joins the two parts.
    const std::string motorBase =
        "rotary temperatureUnit maxSpeed maxTemperature peakCurrent inertia noBrake brakeApplyDelay brakeReleaseDelay ";
    const std::string brushed = motorBase + "continuousCurrent resistance inductance ke kt keUnits ktUnits";
    const std::string absolute = "inverted singleTurnDataWidth singleTurnResolution multiTurnDataWidth "
                                 "multiTurnResolution singleTurnReservedBits multiTurnReservedBits linearResolution "
                                 "velocityDivider";
    const std::pair<const char*, std::string> motors[] = {
        {"VoiceCoil", brushed},
        {"PermanentMagnetBrush", brushed},
        {"PermanentMagnetBrushless",
         motorBase + "poles polePitch continuousCurrent resistance inductance ke kt keUnits ktUnits"},
        {"ACInduction", motorBase + "baseFrequency ratedCurrent noLoadCurrent poles statorResistance "
                                    "statorInductance ratedSpeed ratedVoltage power powerFactor efficiency"},
        {"Stepper", motorBase + "threePhase fullStepAngle holdingTorque runCurrent resistance inductance ke kt poles "
                                "keUnits ktUnits"},
    };
    // Order matters even where the names are the same: EnDat2_1 has resolution before
    // absoluteRange, and Hiperface has them the other way round.
    const std::pair<const char*, std::string> feedbacks[] = {
        {"IncrementalEncoder", "inverted hasHalls hasIndex indexOffset resolution"},
        {"Resolver", "inverted excitation multiSpeed"},
        {"EnDat2_1", "inverted resolution absoluteRange velocityDivider"},
        {"EnDat2_2", absolute},
        {"BiSS_C", "inverted linearResolution turns singleTurnDataWidth singleTurnOffset multiTurnDataWidth "
                   "multiTurnOffset totalBits velocityDivider singleTurnReservedBits multiTurnReservedBits "
                   "singleTurnResolution multiTurnResolution"},
        {"Hiperface", "inverted absoluteRange resolution velocityDivider"},
        {"SinCos", "inverted hasHalls velocityDivider hasIndex indexOffset resolution"},
        {"Tamagawa", absolute},
        {"SSI", absolute},
    };
    // Generic, so that it accepts whichever pointer the creating functions return as well as the
    // unique pointer to HallsSettings.
    const auto names = [](auto&& record) {
        FieldNameList list;
        record->VisitFields(list);
        return list.Text();
    };
    for (const auto& [name, fields] : motors)
        EXPECT_EQ(names(CreateMotorType(name)), fields) << name;
    for (const auto& [name, fields] : feedbacks)
        EXPECT_EQ(names(CreateFeedbackType(name)), fields) << name;
    EXPECT_EQ(names(std::make_unique<HallsSettings>()), "offset phaseAngle");
}

TEST(MotorDbXml, FieldsMissingFromTheFileKeepTheirConstructedValues)
{
    // Besides leaving out the known fields, the document carries an attribute no record has,
    // futureField, which must be passed over without an error.
    const auto read = ParseMotorDatabase(R"(<MotorDatabase format="1"><Manufacturer name="A"><Motor name="M">
        <MotorType class="VoiceCoil" futureField="x"/><FeedbackType class="SinCos"/></Motor></Manufacturer>
        </MotorDatabase>)",
                                         "defaults");
    ASSERT_EQ(read.size(), 1U);
    const auto& motor = read[0].motors.at(0);
    EXPECT_EQ(Dump(*motor.motorType), Dump(*CreateMotorType("VoiceCoil")));
    EXPECT_EQ(motor.motorType->rotary, 0);
    const auto* sinCos = dynamic_cast<const SinCos*>(motor.feedbackType.get());
    ASSERT_NE(sinCos, nullptr);
    // Both expected values are non-zero, so a reader that cleared absent fields to zero would fail
    // here.
    EXPECT_EQ(sinCos->velocityDivider, 7);
    EXPECT_EQ(sinCos->hasIndex, 1);
    // An absent element gives a null record, not one with constructed values.
    EXPECT_EQ(motor.halls, nullptr);
}

TEST(MotorDbXml, DamagedDocumentsAreRefusedNamingTheLine)
{
    struct Case {
        const char* what;
        const char* xml;
        long long line;
        const char* message;
    };
    const std::vector<Case> cases{
        {"unclosed element", "<MotorDatabase format=\"1\">\n<Manufacturer name=\"A\">\n<Motor name=\"M\">\n", 4,
         "Premature end of document"},
        {"mismatched end tag", "<MotorDatabase format=\"1\">\n<Manufacturer name=\"A\"></Motor>\n</MotorDatabase>", 2,
         "Opening and ending tag mismatch"},
        {"entity expansion",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>\n"
         "<MotorDatabase format=\"1\"><Manufacturer name=\"&b;\"/></MotorDatabase>",
         2, "document type declaration"},
        {"huge integer",
         "<MotorDatabase format=\"1\">\n<Manufacturer name=\"A\">\n<Motor name=\"M\">\n"
         "<MotorType class=\"Stepper\" poles=\"99999999999999999999\"/></Motor></Manufacturer></MotorDatabase>",
         4, "poles is out of range"},
        {"huge double",
         "<MotorDatabase format=\"1\"><Manufacturer name=\"A\"><Motor name=\"M\">\n"
         "<MotorType class=\"Stepper\" maxSpeed=\"1e999\"/></Motor></Manufacturer></MotorDatabase>",
         2, "maxSpeed is out of range"},
        {"not a number",
         "<MotorDatabase format=\"1\"><Manufacturer name=\"A\"><Motor name=\"M\">\n"
         "<Halls offset=\"nan\"/></Motor></Manufacturer></MotorDatabase>",
         2, "offset is not a finite number"},
        {"byte field out of range",
         "<MotorDatabase format=\"1\"><Manufacturer name=\"A\"><Motor name=\"M\">\n"
         "<FeedbackType class=\"IncrementalEncoder\" hasHalls=\"256\"/></Motor></Manufacturer></MotorDatabase>",
         2, "hasHalls is out of range"},
        {"unknown class",
         "<MotorDatabase format=\"1\"><Manufacturer name=\"A\"><Motor name=\"M\">\n"
         "<FeedbackType class=\"Inductosyn\"/></Motor></Manufacturer></MotorDatabase>",
         2, "unknown feedback type \"Inductosyn\""},
        {"wrong root", "<?xml version=\"1.0\"?>\n<Motors/>", 2, "expected <MotorDatabase>"},
        {"unknown format", "<MotorDatabase format=\"2\"/>", 1, "unknown database format \"2\""},
        {"missing name", "<MotorDatabase format=\"1\">\n<Manufacturer/>\n</MotorDatabase>", 2,
         "<Manufacturer> has no attribute name"},
        {"second record", "<MotorDatabase format=\"1\"><Manufacturer name=\"A\"><Motor name=\"M\">\n<Halls/>\n<Halls/>",
         3, "a second <Halls>"},
        {"stray text", "<MotorDatabase format=\"1\">\nsurprise</MotorDatabase>", 2, "unexpected text"},
        {"empty file", "", 1, "Premature end of document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The path is merely a label for the message; the text parsed is c.xml. An exception
            // of another type is not caught below and fails the test.
            ParseMotorDatabase(c.xml, "/data/motors.xml");
            ADD_FAILURE() << "accepted";
        } catch (const MotorDbFileError& error) {
            EXPECT_EQ(error.GetReason(), MotorDbFileError::Reason::Damaged);
            EXPECT_EQ(error.GetLine(), c.line);
            const std::string message = error.what();
            EXPECT_NE(message.find("\"/data/motors.xml\" is damaged at line " + std::to_string(c.line) + ": "),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

// XML 1.0 does not allow the character 0x01, not even as a character reference, so escaping cannot
// help. The error is an invalid argument and not a MotorDbFileError, as the fault lies in the list
// and no file is involved.
TEST(MotorDbXml, TextsAFileCannotCarryAreRefusedBeforeWriting)
{
    const std::vector<MotorManufacturer> list{{"Acme\x01", {}}};
    EXPECT_THROW(FormatMotorDatabase(list), std::invalid_argument);
}

}  // namespace
