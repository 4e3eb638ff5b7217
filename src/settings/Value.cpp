#include "settings/Value.h"

#include <cmath>

namespace orvik {

// Only the kind is set and the payload stays as in an Empty value. The two still compare unequal,
// because equality includes the kind.
TValue TValue::Null() {
    TValue value;
    value.kind_ = TValueKind::Null;
    return value;
}

bool TValue::IsIntegerKind() const {
    switch (kind_) {
        case TValueKind::SmallInt:
        case TValueKind::Integer:
        case TValueKind::ShortInt:
        case TValueKind::Byte:
        case TValueKind::Word:
        case TValueKind::LongWord:
        case TValueKind::Int64: return true;
        default: return false;
    }
}

bool TValue::IsFloatKind() const {
    return kind_ == TValueKind::Single || kind_ == TValueKind::Double || kind_ == TValueKind::Currency;
}

std::int64_t TValue::AsInt64() const {
    if (const auto* integer = std::get_if<std::int64_t>(&payload_)) return *integer;
    if (const auto* boolean = std::get_if<bool>(&payload_)) return *boolean ? 1 : 0;
    if (const auto* floating = std::get_if<double>(&payload_)) {
        // Truncation of a value outside the 64-bit range is undefined; such values give 0.
        if (!std::isfinite(*floating) || std::fabs(*floating) >= 9.2e18) return 0;
        // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<std::int64_t>(*floating);
    }
    return 0;
}

double TValue::AsDouble() const {
    if (const auto* floating = std::get_if<double>(&payload_)) return *floating;
    if (const auto* integer = std::get_if<std::int64_t>(&payload_)) return static_cast<double>(*integer);
    if (const auto* boolean = std::get_if<bool>(&payload_)) return *boolean ? 1.0 : 0.0;
    return 0.0;
}

bool TValue::AsBoolean() const {
    if (const auto* boolean = std::get_if<bool>(&payload_)) return *boolean;
    if (const auto* integer = std::get_if<std::int64_t>(&payload_)) return *integer != 0;
    if (const auto* floating = std::get_if<double>(&payload_)) return *floating != 0.0;
    return false;
}

const std::string& TValue::TextValue() const {
    // The result is a reference, so the fallback must outlive the call.
    static const std::string empty;
    const auto* text = std::get_if<std::string>(&payload_);
    return text ? *text : empty;
}

const std::wstring& TValue::WideValue() const {
    static const std::wstring empty;
    const auto* text = std::get_if<std::wstring>(&payload_);
    return text ? *text : empty;
}

}  // namespace orvik
