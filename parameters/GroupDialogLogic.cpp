/*
 * Turns what the user left in a parameter dialog into the registers and raw values of a write
 * request, or into one error that names the field. BuildWriteLists walks the two write orders,
 * finds each field by register and hands its text to EncodeField, which looks up a code or scales
 * a number through ScaleText and then checks the range. RegistersDrawnOn and ParamReadRunning
 * answer what must have been read and whether a read is under way. No state is kept between calls.
 */
#include "GroupDialogLogic.h"

#include <algorithm>

#include <cmath>

#include "Numbers.h"

namespace zq {

namespace {

constexpr std::int64_t kRawMin = -32768;
constexpr std::int64_t kRawMax = 32767;

int itemCode(const FieldDesc& f, const std::string& text) {
    for (std::size_t i = 0; i < f.items.size(); ++i)
        if (f.items[i] == text) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Labels are passed over, so a label showing the same register cannot hide the field that writes
// it.
const FieldDesc* GroupDesc::field(int reg) const {
    for (const auto& f : fields)
        if (f.reg == reg && f.encoding != Encoding::None) return &f;
    return nullptr;
}

const FieldDesc* GroupDesc::fieldByControl(const std::string& control) const {
    for (const auto& f : fields)
        if (f.control == control) return &f;
    return nullptr;
}

// Beyond 1e15 the result is only a marker of the right sign, 2^62, which EncodeField's range check
// refuses; it must not be used as the number.
std::optional<std::int64_t> ScaleText(const std::string& text, int power, Rounding rounding) {
    const double x = readNumber(text);
    // Negative powers divide by a positive power of ten, since 0.1 or 0.01 has no exact double and
    // would add an error of its own.
    double p = power >= 0 ? x * std::pow(10.0, power) : x / std::pow(10.0, -power);
    if (!std::isfinite(p)) return std::nullopt;
    // Far outside any register value: no need to build its digits.
    if (std::fabs(p) > 1e15) return p > 0 ? std::int64_t{1} << 62 : -(std::int64_t{1} << 62);
    // With power 2, "1.015" gives 101.49999999999999 as a double: ViaText makes that 101.5, which
    // rounds to the even 102, while Direct gives 101.
    if (rounding == Rounding::ViaText) p = readNumber(formatNumber(p));
    return roundHalfEven(p);
}

namespace {
// "Set Value 1 (SV1)": the caption and, when it has one, the mnemonic.
std::string fieldName(const FieldDesc& f) {
    std::string name = f.caption;
    if (!f.mnemonic.empty()) name += " (" + f.mnemonic + ")";
    return name;
}
}  // namespace

std::string OutOfRangeMessage(const FieldDesc& f) { return fieldName(f) + ": value out of range."; }

std::string NotAnItemMessage(const FieldDesc& f) { return fieldName(f) + ": choose an item of the list."; }

std::string NoNumberMessage(const FieldDesc& f) { return noNumberText(fieldName(f)); }

std::vector<int> RegistersDrawnOn(const GroupDesc& desc) {
    std::vector<int> regs;
    auto add = [&regs](int r) {
        if (std::find(regs.begin(), regs.end(), r) == regs.end()) regs.push_back(r);
    };
    // For the Set Value group this gives 300, 301, 614, 302, 303, 304: the decimal point register
    // joins once, after the first scaled field.
    for (const auto* order : {&desc.writeOrder2, &desc.writeOrder}) {
        for (int reg : *order) {
            const FieldDesc* f = desc.field(reg);
            if (!f || f->encoding == Encoding::None) continue;
            add(f->loadRegister());
            if (f->encoding == Encoding::ScaledDP) add(kDpRegister);
        }
    }
    return regs;
}

bool ParamReadRunning(const ParamReadState& s) {
    if (s.selAddr <= 0 || !s.selInList || !s.linkOpen) return false;
    const auto isRead = [](int code) { return code >= 21 && code <= 27; };
    // A queued request takes the line at the next tick (or, during the line
    // scan, the place of the one held): it ends or replaces any read.
    if (s.reqCode > 0) return isRead(s.reqCode);
    return isRead(s.heldReqCode) || isRead(s.runCode);
}

std::string NotReadMessage(int address, bool beingRead) {
    const std::string meter = "Meter " + std::to_string(address);
    if (beingRead) return meter + ": its parameters are being read; open this window again when the read is complete.";
    return meter + ": its parameters have not been read.";
}

// The clamp bounds of the field are not applied here; a number is encoded just as the text gives
// it.
std::variant<std::int32_t, EncodeError> EncodeField(const FieldDesc& f, const FieldValue& v, int dp,
                                                   Rounding rounding) {
    std::optional<std::int64_t> raw;
    switch (f.encoding) {
    case Encoding::None:
        return 0;
    // The order of tests matters: unchanged loaded text is accepted before miss.refuse is looked
    // at, so a dialog can be confirmed with a value the list lacks.
    case Encoding::Code: {
        const int code = itemCode(f, v.text);
        if (code >= 0) {
            raw = code;
        } else if (v.text == v.loadedText) {
            // A text the list does not know, left as it was loaded: the value
            // the meter holds goes back unchanged.
            raw = roundHalfEven(readNumber(v.loadedRaw));
        } else if (f.miss.refuse) {
            return EncodeError{f.control, NotAnItemMessage(f)};
        } else {
            raw = f.miss.value;
        }
        break;
    }
    case Encoding::Integer:
    case Encoding::ScaledDP:
    case Encoding::Tenths: {
        // A number box (or a numeric drop-down) whose text holds no number
        // writes nothing: an emptied box is not a 0.
        if (!hasLeadingNumber(v.text)) return EncodeError{f.control, NoNumberMessage(f)};
        const int power = f.encoding == Encoding::Integer ? 0 : f.encoding == Encoding::Tenths ? 1 : dp;
        raw = ScaleText(v.text, power, rounding);
        break;
    }
    }
    // Also covers a loaded raw value and miss.value, not only typed numbers. With dp 2, "400"
    // becomes 40000 and is refused, while "327.67" becomes 32767 and just fits.
    if (!raw || *raw < kRawMin || *raw > kRawMax) return EncodeError{f.control, OutOfRangeMessage(f)};
    return static_cast<std::int32_t>(*raw);
}

std::variant<WriteLists, EncodeError> BuildWriteLists(const GroupDesc& desc, const FieldValues& values,
                                                     int dp) {
    WriteLists out;
    out.request = desc.request;
    auto valueOf = [&](const FieldDesc& f) -> FieldValue {
        for (const auto& [control, v] : values)
            if (control == f.control) return v;
        return {};
    };
    auto fill = [&](const std::vector<int>& order, std::vector<std::int32_t>& regs,
                    std::vector<std::int32_t>& vals) -> std::optional<EncodeError> {
        for (int reg : order) {
            const FieldDesc* f = desc.field(reg);
            if (!f) continue;  // a description error; the description tests catch it
            auto r = EncodeField(*f, valueOf(*f), dp, desc.rounding);
            if (auto* e = std::get_if<EncodeError>(&r)) return *e;
            regs.push_back(reg);
            vals.push_back(std::get<std::int32_t>(r));
        }
        return std::nullopt;
    };
    // List 2 is encoded first, so its errors are reported ahead of list 1's; the first error
    // discards everything gathered so far.
    if (auto e = fill(desc.writeOrder2, out.regs2, out.values2)) return *e;
    if (auto e = fill(desc.writeOrder, out.regs, out.values)) return *e;
    return out;
}

}  // namespace zq
