// The typed value the settings store reads and writes: a tagged value whose
// kind decides the registry type it is stored as.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace orvik {

enum class TValueKind : std::uint8_t {
    Empty,
    Null,
    // Integer kinds.
    SmallInt,  // signed 16-bit
    Integer,   // signed 32-bit
    ShortInt,  // signed 8-bit
    Byte,      // unsigned 8-bit
    Word,      // unsigned 16-bit
    LongWord,  // unsigned 32-bit
    Int64,
    // Floating kinds.
    Single,
    Double,
    Currency,
    DateTime,  // days since 30 December 1899, time of day as the fraction
    WideText,
    Text,  // 8-bit, system code page
    Boolean,
};

class TValue {
public:
    TValue() = default;  // Empty

    static TValue Null();
    static TValue SmallInt(std::int16_t value) { return TValue(TValueKind::SmallInt, std::int64_t{value}); }
    static TValue Integer(std::int32_t value) { return TValue(TValueKind::Integer, std::int64_t{value}); }
    static TValue ShortInt(std::int8_t value) { return TValue(TValueKind::ShortInt, std::int64_t{value}); }
    static TValue Byte(std::uint8_t value) { return TValue(TValueKind::Byte, std::int64_t{value}); }
    static TValue Word(std::uint16_t value) { return TValue(TValueKind::Word, std::int64_t{value}); }
    static TValue LongWord(std::uint32_t value) { return TValue(TValueKind::LongWord, std::int64_t{value}); }
    static TValue Int64(std::int64_t value) { return TValue(TValueKind::Int64, value); }
    static TValue Single(float value) { return TValue(TValueKind::Single, static_cast<double>(value)); }
    static TValue Double(double value) { return TValue(TValueKind::Double, value); }
    static TValue Currency(double value) { return TValue(TValueKind::Currency, value); }
    static TValue DateTime(double days) { return TValue(TValueKind::DateTime, days); }
    static TValue WideText(std::wstring value) { return TValue(TValueKind::WideText, std::move(value)); }
    static TValue Text(std::string value) { return TValue(TValueKind::Text, std::move(value)); }
    static TValue Boolean(bool value) { return TValue(TValueKind::Boolean, value); }

    TValueKind Kind() const { return kind_; }
    bool IsIntegerKind() const;
    bool IsFloatKind() const;  // Single, Double, Currency (not DateTime)
    bool IsTextKind() const { return kind_ == TValueKind::WideText || kind_ == TValueKind::Text; }

    // Conversions for the numeric and boolean kinds; other kinds give 0 / false.
    std::int64_t AsInt64() const;
    std::int32_t AsInteger() const { return static_cast<std::int32_t>(AsInt64()); }  // wraps like a DWORD
    double AsDouble() const;
    bool AsBoolean() const;
    // The stored text of a Text or WideText value; empty for every other kind.
    const std::string& TextValue() const;
    const std::wstring& WideValue() const;

    friend bool operator==(const TValue& a, const TValue& b) = default;

private:
    using Payload = std::variant<std::monostate, std::int64_t, double, bool, std::string, std::wstring>;
    TValue(TValueKind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}

    TValueKind kind_ = TValueKind::Empty;
    Payload payload_;
};

}  // namespace orvik
