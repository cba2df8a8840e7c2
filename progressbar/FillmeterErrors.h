// How Fillmeter's routines report failures, shared by the files that define
// the control (properties, drawing, borders). Private to the library: not
// installed, not part of the public header.
//
// A step that cannot go on throws Fault. routine() turns any failure inside
// it into error 0x80040064 under the routine's name and code and passes it on
// with the chain of inner errors; checkedSet() and plainSet() end the chain at
// a property set and leave it readable from the control.
#pragma once

#include "Fillmeter.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zq {
namespace FillmeterErrors {

// A step that cannot go on (a check refused, a division by zero, no picture).
struct Fault {};

inline constexpr const char* kSourcePrefix = "Kelpa.Fillmeter.";

inline FillmeterError objectError(const char* routine, const char* code) {
    return {Fillmeter::kErrObject, QString::fromLatin1(kSourcePrefix) + QString::fromLatin1(routine),
            QStringLiteral("Fillmeter Error(%1)").arg(QString::fromLatin1(code))};
}

inline FillmeterError invalidValue(const char* prop) {
    return {Fillmeter::kErrInvalidPropertyValue, QString::fromLatin1(kSourcePrefix) + QString::fromLatin1(prop),
            QStringLiteral("Invalid property value")};
}

// A 32-bit property widened so that differences such as Max - Min cannot
// overflow.
inline std::int64_t wide(std::int32_t v) { return v; }

}  // namespace FillmeterErrors

struct Fillmeter::Failure {
    std::vector<FillmeterError> chain;
};

template <class F>
void Fillmeter::routine(const char* name, const char* code, F&& body) {
    try {
        body();
    } catch (Failure& f) {
        f.chain.push_back(FillmeterErrors::objectError(name, code));
        throw;
    } catch (...) {
        throw Failure{{FillmeterErrors::objectError(name, code)}};
    }
}

template <class F>
bool Fillmeter::checkedSet(const char* prop, F&& body) {
    try {
        body();
        return true;
    } catch (Failure& f) {
        auto chain = std::move(f.chain);
        chain.push_back(FillmeterErrors::invalidValue(prop));
        report(std::move(chain));
    } catch (...) {
        report({FillmeterErrors::invalidValue(prop)});
    }
    return false;
}

template <class F>
bool Fillmeter::plainSet(F&& body) {
    try {
        body();
        return true;
    } catch (Failure& f) {
        report(std::move(f.chain));
    } catch (...) {
        report({{kErrObject, QStringLiteral("Kelpa.Fillmeter"), QStringLiteral("Fillmeter Error")}});
    }
    return false;
}

}  // namespace zq
