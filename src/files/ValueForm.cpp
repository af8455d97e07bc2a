/*
 * Translates between a ValueForm and the pair of file and cache codes stored in a KeyEntry, and
 * gives each form its printed name. MakeKeyEntry and FormOf are inverses for all the forms, so a
 * new form needs a case in both, with a code pair FormOf can tell from the others.
 */
#include "files/ValueForm.h"

namespace jov::motion::persist {

KeyEntry MakeKeyEntry(const std::string& key, ValueForm form)
{
    switch (form) {
        case ValueForm::I16: return {key, kFileI16, kCacheI16};
        case ValueForm::U16: return {key, kFileU16, kCacheU16};
        case ValueForm::Count16: return {key, kFileCount, kCacheU16Count};
        case ValueForm::I32: return {key, kFileI32, kCacheI32};
        case ValueForm::U32: return {key, kFileU32, kCacheU32};
        case ValueForm::F32: return {key, kFileF32, kCacheF32};
        case ValueForm::F64: return {key, kFileF64, kCacheF64};
        case ValueForm::U64: return {key, kFileU64, kCacheU64};
        case ValueForm::Text: return {key, kFileText, kCacheText};
        case ValueForm::F64Scaled: return {key, kFileFixedPoint, kCacheF64};
        case ValueForm::I32Raw: return {key, kFileFixedPoint, kCacheI32};
        case ValueForm::Stamp: return {key, kFileStamp, kCacheStamp};
    }
    // Reached only for a value that is no enumerator; the caller then gets an empty entry, which
    // counts as a parameter the file does not carry.
    return {};
}

ValueForm FormOf(const KeyEntry& entry)
{
    // This test has to come first: by cache code alone, F64Scaled would come back as F64 and
    // I32Raw as I32.
    if (entry.fileCode == kFileFixedPoint) {
        return entry.cacheCode == kCacheI32 ? ValueForm::I32Raw : ValueForm::F64Scaled;
    }
    switch (entry.cacheCode) {
        case kCacheU16Count: return ValueForm::Count16;
        case kCacheU16: return ValueForm::U16;
        case kCacheI32: return ValueForm::I32;
        case kCacheU32: return ValueForm::U32;
        case kCacheF32: return ValueForm::F32;
        case kCacheF64: return ValueForm::F64;
        case kCacheU64: return ValueForm::U64;
        case kCacheStamp: return ValueForm::Stamp;
        case kCacheText: return ValueForm::Text;
        // Covers kCacheI16 as well as code 0 of an empty entry, and any code not listed above.
        default: return ValueForm::I16;
    }
}

const char* FormName(ValueForm form)
{
    switch (form) {
        case ValueForm::I16: return "i16";
        case ValueForm::U16: return "u16";
        case ValueForm::Count16: return "u16 count";
        case ValueForm::I32: return "i32";
        case ValueForm::U32: return "u32";
        case ValueForm::F32: return "f32";
        case ValueForm::F64: return "f64";
        case ValueForm::U64: return "u64";
        case ValueForm::Text: return "text";
        case ValueForm::F64Scaled: return "f64 scaled";
        case ValueForm::I32Raw: return "i32 raw";
        case ValueForm::Stamp: return "stamp";
    }
    return "";
}

}  // namespace jov::motion::persist
