/*
 * Compares and copies process-data objects at two levels, and gives the default COB-ID bases.
 * Equals and Assign cover the mapping, number and direction; EqualsCAN and AssignCAN call them
 * first and then add the CAN fields. The receive and transmit classes extend the CAN pair with
 * their own transmission settings, so code that holds a CANPDO must use the CAN pair to carry
 * everything over.
 */
#include "model/protocol/ProcessData.h"

namespace jov::motion::drive::model::protocol {

ProcessData::~ProcessData() = default;

bool ProcessData::Equals(const ProcessData& other) const
{
    return mappedObjects_ == other.mappedObjects_ && number_ == other.number_ && direction_ == other.direction_ &&
           configurableMapping_ == other.configurableMapping_;
}

void ProcessData::Assign(const ProcessData& other)
{
    if (this == &other) {
        return;
    }
    number_ = other.number_;
    direction_ = other.direction_;
    configurableMapping_ = other.configurableMapping_;
    mappedObjects_ = other.mappedObjects_;
}

bool CANPDO::EqualsCAN(const CANPDO& other) const
{
    return Equals(other) && valid_ == other.valid_ && cobId_ == other.cobId_;
}

void CANPDO::AssignCAN(const CANPDO& other)
{
    Assign(other);
    valid_ = other.valid_;
    cobId_ = other.cobId_;
}

bool CANPDO_R::EqualsCAN(const CANPDO& other) const
{
    const auto* receive = dynamic_cast<const CANPDO_R*>(&other);
    return receive != nullptr && CANPDO::EqualsCAN(other) && transmissionMode_ == receive->transmissionMode_;
}

void CANPDO_R::AssignCAN(const CANPDO& other)
{
    const auto* receive = dynamic_cast<const CANPDO_R*>(&other);
    // The direction is tested besides the class because ProcessData::Assign also copies the
    // direction, so the class alone does not settle it. Returning before the base call avoids a
    // half-copied PDO.
    if (receive == nullptr || other.GetDirection() != GetDirection()) {
        return;
    }
    CANPDO::AssignCAN(other);
    transmissionMode_ = receive->transmissionMode_;
}

bool CANPDO_T::EqualsCAN(const CANPDO& other) const
{
    const auto* transmit = dynamic_cast<const CANPDO_T*>(&other);
    // The cast is tested first, since the later terms read through its result. A receive PDO is
    // therefore unequal even when all shared fields match.
    return transmit != nullptr && CANPDO::EqualsCAN(other) && transmissionMode_ == transmit->transmissionMode_ &&
           syncInterval_ == transmit->syncInterval_ && rtrAllowed_ == transmit->rtrAllowed_;
}

void CANPDO_T::AssignCAN(const CANPDO& other)
{
    const auto* transmit = dynamic_cast<const CANPDO_T*>(&other);
    if (transmit == nullptr || other.GetDirection() != GetDirection()) {
        return;
    }
    CANPDO::AssignCAN(other);
    transmissionMode_ = transmit->transmissionMode_;
    syncInterval_ = transmit->syncInterval_;
    rtrAllowed_ = transmit->rtrAllowed_;
}

namespace {

struct DefaultBase {
    int first;
    int last;
    std::uint16_t receive;
    std::uint16_t transmit;
};
// The ranges include both ends and do not overlap, so the order of the rows does not matter. A 0
// marks a direction without a default.
constexpr DefaultBase kDefaultBases[] = {
    {1, 1, 0x200, 0x180},   {2, 2, 0x300, 0},       {3, 5, 0x400, 0x380},
    {21, 23, 0x400, 0x380}, {24, 24, 0x500, 0x380}, {25, 25, 0x540, 0x480},
    {26, 26, 0x500, 0x280}, {27, 27, 0x550, 0},     {28, 28, 0x560, 0},
};

}  // namespace

// Number 4 falls in the row 3-5 and gives 0x400 for receive and 0x380 for transmit; number 2 gives
// 0 for transmit, and number 6 matches no row and gives 0.
std::uint16_t DefaultCobIdBase(std::int32_t direction, std::int32_t number)
{
    for (const DefaultBase& base : kDefaultBases) {
        if (number >= base.first && number <= base.last)
            return direction == 0 ? base.receive : base.transmit;
    }
    return 0;
}

}  // namespace jov::motion::drive::model::protocol
