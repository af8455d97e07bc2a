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
    if (receive == nullptr || other.GetDirection() != GetDirection()) {
        return;
    }
    CANPDO::AssignCAN(other);
    transmissionMode_ = receive->transmissionMode_;
}

bool CANPDO_T::EqualsCAN(const CANPDO& other) const
{
    const auto* transmit = dynamic_cast<const CANPDO_T*>(&other);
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

}  // namespace jov::motion::drive::model::protocol
