#pragma once

#include "programs/MotionCache.h"
#include "storage/RecordStore.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace jov::motion::drive::programs {

/// The drive values that turn user units into the counts and loop samples of the records.
struct MotionScales {
    double positionScale = 1.0;  ///< user position units per drive count
    double loopRate = 1.0;       ///< position-loop samples per second
};

/// Record codes of the motion-script area; the size of each record, in 16-bit words, includes
/// its code and tag bytes.
enum RecordCode : std::uint8_t {
    kNoRecord = 0x00,
    kHomeRecord = 0x10,
    kIndexRecord = 0x20,
    kRegDyadicRecord = 0x30,
    kRegUnaryRecord = 0x31,
    kBitSetDyadicRecord = 0x32,
    kBitSetUnaryRecord = 0x33,
    kParamSelectRecord = 0x40,
    kModifyDynamicsRecord = 0x42,
    kRegisterWaitRecord = 0x50,
    kRegisterTestRecord = 0x51,
    kBitSetWaitRecord = 0x52,
    kBitSetTestRecord = 0x53,
    kSequenceControlRecord = 0x70,
};

/// The record code an item is written with; kNoRecord for labels, stops and invalid items.
std::uint8_t RecordCodeOf(const Step& item);
/// Size of a record in words; 0 for an unknown code.
int RecordWords(std::uint8_t code);

/// Encodes step items as the records of storage areas 1 and 2 and decodes them back, keeping
/// the texts the drive does not need (comments, labels, index names) in the record store of
/// storage area 0. One codec serves one read or write pass.
class ProgramCodec {
public:
    /// `texts` is the record store of storage area 0; null keeps no texts.
    ProgramCodec(MotionScales scales, jov::persist::storagearea::RecordStore* texts);

    void StopStoringTexts() { storeTexts_ = false; }
    void SetPosition(int sequence, int step)
    {
        sequence_ = sequence;
        step_ = step;
    }

    /// Writes the body of the item's record (from offset 2; the caller writes code and tag) and
    /// stores its texts under `itemIndex`. `reference` is the number the packer worked out for
    /// jumps, starts, tests and waits. `record` must hold RecordWords(code) * 2 bytes.
    bool EncodeBody(const Step& item, int itemIndex, std::uint16_t reference, std::span<std::uint8_t> record);

    struct Decoded {
        std::unique_ptr<Step> item;
        std::uint16_t reference = 0xFFFF;
    };
    /// Decodes a whole record (code at offset 0). Never fails: fields out of range keep their
    /// defaults and an action that is not valid comes back as an InvalidStep.
    Decoded Decode(std::span<const std::uint8_t> record, int itemIndex);

    /// Texts of a step comment and of an index, kept beside the records.
    void StoreStepComment(const SequenceStep& step);
    void LoadStepComment(SequenceStep& step) const;
    void StoreIndexTexts(const index::Index& index);
    void LoadIndexTexts(index::Index& index) const;
    /// Texts of an action (a label's text, then the comment; else the comment).
    void StoreTexts(const action::Action& action, int itemIndex);
    void LoadTexts(action::Action& action, int itemIndex) const;

    jov::persist::storagearea::RecordKey IndexTextKey(const index::Index& index) const;
    jov::persist::storagearea::RecordKey MoveReferenceKey(int itemIndex) const;
    jov::persist::storagearea::RecordKey ItemTextKey(int id, int itemIndex) const;
    jov::persist::storagearea::RecordKey StepCommentKey() const;

private:
    void EncodeIndex(const index::Index& index, std::span<std::uint8_t> record) const;
    std::unique_ptr<Step> DecodeIndex(std::span<const std::uint8_t> record, int itemIndex, std::uint16_t& reference);
    void EncodeDynamics(double velocity, double acceleration, double deceleration, std::uint8_t* block) const;
    void DecodeDynamics(const std::uint8_t* block, double& velocity, double& acceleration, double& deceleration) const;
    std::int32_t ToCounts(double position) const;
    bool ReadMoveReference(int itemIndex, std::uint16_t& number) const;
    bool WantsTexts() const { return texts_ != nullptr && storeTexts_; }

    MotionScales scales_;
    jov::persist::storagearea::RecordStore* texts_;
    bool storeTexts_ = true;
    int sequence_ = 0;
    int step_ = 0;
};

}  // namespace jov::motion::drive::programs
