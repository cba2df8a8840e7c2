// Rules and tables of the alarm, input, inner signal, output and PID groups
// and of the two pickers, without widgets.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frmZQ540_AlarmCodeLogic.h"
#include "frmZQ540_GISLogic.h"
#include "frmZQ540_GInputLogic.h"
#include "frmZQ540_GOutputLogic.h"
#include "frmZQ540_GPIDLogic.h"
#include "frmZQ540_INPLogic.h"

using namespace zq;

// ---- alarm type picker --------------------------------------------------------

TEST(AlarmCodeLogic, RowLookupAndTexts) {
    // The row is the code plus one, so code 13 sits in row 14 and code 20 in the last row, 21. Row
    // 0 means the code is not in the list.
    struct Case {
        const char* code;
        int row;
        const char* name;
        const char* out;
        const char* wait;
    } cases[] = {
        {"", 1, "OFF", "", ""},  // before any read: the row of code 0
        {"0", 1, "OFF", "", ""},
        {"7", 8, "상하한편차경보", "Normal", ""},
        {"13", 14, "High Deviation Alarm", "Normal", "Wait"},
        {"20", 21, "Low Absolute Alarm", "Inverted", "Wait"},
        {"21", 0, "", "", ""},  // outside the list: empty labels
        {"-1", 0, "", "", ""},
        {"9999", 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(AlarmCodeListRow(c.code), c.row);
        // The texts are compared by content, and a code outside the list must still yield empty
        // strings rather than null pointers, because EXPECT_STREQ treats the two as different.
        const AlarmTypeRow t = AlarmCodeTexts(c.code);
        EXPECT_STREQ(t.name, c.name);
        EXPECT_STREQ(t.output, c.out);
        EXPECT_STREQ(t.wait, c.wait);
    }
}

TEST(AlarmCodeLogic, Caption) {
    // The argument counts from zero while the caption counts from one, so "2" gives A3TY.
    EXPECT_EQ(AlarmCodeCaption("0"), "Alarm Code Select (A1TY)");
    EXPECT_EQ(AlarmCodeCaption("2"), "Alarm Code Select (A3TY)");
}

// Every merge joins rows whose texts are equal, and the merges cover every
// run of equal neighbours below the first row.
TEST(AlarmCodeLogic, MergesJoinEqualNeighboursOnly) {
    // A merge starts at the one-based list row mg.row and spans mg.rows rows. Row 1 stays out of
    // every merge, and the last spanned row, mg.row + mg.rows - 1, may not pass row 21. These
    // bounds are asserted first because the loop below indexes the table with them.
    for (const auto& mg : kAlarmCodeMerges) {
        ASSERT_GE(mg.row, 2);
        ASSERT_LE(mg.row + mg.rows - 1, 21);
        for (int r = mg.row; r < mg.row + mg.rows; ++r) {
            // List rows count from one and the table from zero, so row 2 is element 1. Each row of
            // the span is compared with the span's first row, which is enough to show that all of
            // them are equal.
            const auto& first = kAlarmTypeTable[static_cast<std::size_t>(mg.row - 1)];
            const auto& here = kAlarmTypeTable[static_cast<std::size_t>(r - 1)];
            // Column 2 holds the output text; a merge with any other column number is checked
            // against the wait text.
            EXPECT_STREQ(mg.col == 2 ? here.output : here.wait, mg.col == 2 ? first.output : first.wait)
                << "col " << mg.col << " row " << r;
        }
    }
    // Rows 2 to 21 are 20 rows, so the spans of each column must add up to 20. A change in the
    // number of alarm types changes this total and the limit of 21 above.
    int outputRows = 0, waitRows = 0;
    for (const auto& mg : kAlarmCodeMerges) (mg.col == 2 ? outputRows : waitRows) += mg.rows;
    EXPECT_EQ(outputRows, 20);
    EXPECT_EQ(waitRows, 20);
}

// ---- input group --------------------------------------------------------------

TEST(GInputLogic, InputTypeCodeMatchesTheMapTextsExactly) {
    EXPECT_EQ(InputTypeCode("K1 type"), 1);
    EXPECT_EQ(InputTypeCode("Platine2"), 13);
    EXPECT_EQ(InputTypeCode("PT100"), 21);
    EXPECT_EQ(InputTypeCode("0/100mV"), 33);
    // Code 0 stands for no match. Case and trailing blanks count, so a text has to be passed on
    // exactly as the table spells it.
    EXPECT_EQ(InputTypeCode(""), 0);
    EXPECT_EQ(InputTypeCode("k1 type"), 0);
    EXPECT_EQ(InputTypeCode("K1 type "), 0);
    // The set drops duplicates, so equal sizes prove that no two type names share a code.
    std::set<int> codes;
    for (const auto& t : kInputTypeNames) codes.insert(t.code);
    EXPECT_EQ(codes.size(), kInputTypeNames.size());
}

TEST(GInputLogic, EnablesThermocoupleVersusAnalog) {
    // The two patterns are exact opposites: the first flag is on for temperature inputs, the other
    // four for analog ones.
    const InputEnables tc{true, false, false, false, false};
    const InputEnables analog{false, true, true, true, true};
    // Code 0, the result for an unknown type text, is handled like a thermocouple. The switch to
    // analog lies between 29 and 30, which is why both neighbours are tested.
    EXPECT_EQ(InputEnablesFor(0), tc);
    EXPECT_EQ(InputEnablesFor(1), tc);
    EXPECT_EQ(InputEnablesFor(21), tc);
    EXPECT_EQ(InputEnablesFor(29), tc);
    EXPECT_EQ(InputEnablesFor(30), analog);
    EXPECT_EQ(InputEnablesFor(33), analog);
}

TEST(GInputLogic, RecalcDefaultsThermocouple) {
    struct Case {
        const char* type;
        const char* unit;
        const char *frh, *frl, *bias;
    } cases[] = {
        {"K1 type", "°C", "1370.0", "-200.0", "0.0"},
        {"K1 type", "°F", "2500", "-300", "0"},
        {"R type", "°F", "3100", "32", "0"},
        {"K2 type", "°F", "1500.0", "0.0", "0.0"},
        {"PT100", "°C", "640.0", "-200.0", "0.0"},
        {"K1 type", "", "2500", "-300", "0"},      // not exactly "°C": the °F columns
        {"K1 type", "°c", "2500", "-300", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.unit);
        // The decimals argument "3" must leave no trace here: the number of decimals comes from
        // the type and unit, as in "1370.0" for K1 in °C and "2500" in °F.
        const InputDefaults d = RecalcDefaults(c.type, c.unit, "3");
        // FRH and FRL are dereferenced below, so the test has to stop here if either is unset.
        ASSERT_TRUE(d.txtFRH && d.txtFRL);
        EXPECT_EQ(*d.txtFRH, c.frh);
        EXPECT_EQ(*d.txtFRL, c.frl);
        // For a temperature input the SLH and SLL scale limits start out equal to the range
        // limits.
        EXPECT_EQ(d.txtSLH, c.frh);
        EXPECT_EQ(d.txtSLL, c.frl);
        EXPECT_EQ(d.txtBIAS, c.bias);
        // The unit text is handed back unchanged, even when it is empty or "°c" and the °F values
        // were chosen.
        EXPECT_EQ(d.unitFR, c.unit);
        EXPECT_EQ(d.unitOther, c.unit);
        // No new unit choice is given for temperature inputs; the analog case sets it to "%".
        EXPECT_FALSE(d.cmbUUNIT);
    }
    // A type text the table does not know (code 0): zeros without decimals.
    const InputDefaults z = RecalcDefaults("Q type", "°C", "2");
    EXPECT_EQ(*z.txtFRH, "0");
    EXPECT_EQ(*z.txtFRL, "0");
    EXPECT_EQ(z.txtBIAS, "0");
}

TEST(GInputLogic, RecalcDefaultsAnalog) {
    const InputDefaults d = RecalcDefaults("0/10V", "°C", "2");
    ASSERT_TRUE(d.cmbUUNIT);
    // An analog input replaces the unit passed in: "°C" becomes "%" for the scale and bias, while
    // the range keeps its electrical unit, here V.
    EXPECT_EQ(*d.cmbUUNIT, "%");
    EXPECT_EQ(*d.txtFRH, "10.00");
    EXPECT_EQ(*d.txtFRL, "0.00");
    EXPECT_EQ(d.txtSLH, "100.00");
    EXPECT_EQ(d.txtSLL, "0.00");
    EXPECT_EQ(d.txtBIAS, "0.00");
    EXPECT_EQ(d.unitFR, "V");
    EXPECT_EQ(d.unitOther, "%");

    const InputDefaults mv = RecalcDefaults("-10/20mV", "°F", "0");
    EXPECT_EQ(*mv.txtFRH, "20.00");  // fixed texts, whatever the decimals
    EXPECT_EQ(*mv.txtFRL, "-10.00");
    // The scale limits do follow the decimals argument: "0" gives "100" where "2" gave "100.00".
    EXPECT_EQ(mv.txtSLH, "100");
    // The unit is the single character ㎷, not the two letters mV, and the comparison is exact.
    EXPECT_EQ(mv.unitFR, "㎷");

    // Decimals that are not a number count as none, so SLL becomes "0", while the range text keeps
    // its own three decimals.
    const InputDefaults v15 = RecalcDefaults("1/5V", "", "abc");
    EXPECT_EQ(*v15.txtFRH, "5.000");
    EXPECT_EQ(v15.txtSLL, "0");
    EXPECT_EQ(v15.unitFR, "V");
}

TEST(GInputLogic, EveryDefaultRowIsAThermocoupleOrRtdCode) {
    // Ties the two tables together: a row of default ranges must belong to a named type and may
    // not use an analog code.
    for (const auto& r : kDefaultRangeTable) {
        EXPECT_FALSE(IsAnalogInput(r.code));
        bool named = false;
        for (const auto& t : kInputTypeNames) named = named || t.code == r.code;
        EXPECT_TRUE(named) << r.code;
    }
}

// ---- input type picker --------------------------------------------------------

TEST(INPLogic, RowLookup) {
    EXPECT_EQ(InputTypeListRowOf("1"), 1);
    // The list skips codes, so a row cannot be computed from its code: 21 is in row 15, which is
    // element 14 of the array, and 14 has no row at all.
    EXPECT_EQ(InputTypeListRowOf("21"), 15);
    EXPECT_STREQ(kInputTypeList[14].name, "Pt100");
    EXPECT_STREQ(kInputTypeList[14].range, "-200.0∼640.0");
    EXPECT_EQ(InputTypeListRowOf("33"), 19);
    EXPECT_EQ(InputTypeListRowOf(""), 0);
    EXPECT_EQ(InputTypeListRowOf("14"), 0);
    EXPECT_EQ(InputTypeListRowOf("21.0"), 0);  // exact text, not the number
    EXPECT_EQ(InputTypeListRowOf("INP"), 0);   // the header holds no code
    // The picker's codes are the input type codes of the map.
    for (const auto& r : kInputTypeList) {
        bool named = false;
        // The picker stores its codes as text, so they must be written just as std::to_string
        // prints them, without blanks or leading zeros.
        for (const auto& t : kInputTypeNames) named = named || std::to_string(t.code) == r.inp;
        EXPECT_TRUE(named) << r.inp;
    }
}

// ---- inner signal group -------------------------------------------------------

TEST(GISLogic, RegistersAndEnablePerSignal) {
    // Each signal takes three registers in a row, on/off, high and low, starting at 201 + 3 *
    // (signal - 1). Signal 5 therefore starts at 213 and ends at 215.
    EXPECT_EQ(IsOnOffReg(1), 201);
    EXPECT_EQ(IsHighReg(1), 202);
    EXPECT_EQ(IsLowReg(1), 203);
    EXPECT_EQ(IsOnOffReg(5), 213);
    EXPECT_EQ(IsLowReg(5), 215);
    EXPECT_TRUE(IsLimitsEnabled("ON"));
    for (const char* t : {"OFF", "", "on", "ON ", "1"}) EXPECT_FALSE(IsLimitsEnabled(t)) << t;
}

// ---- output group -------------------------------------------------------------

TEST(GOutputLogic, TypesBySysdata) {
    // Four types are offered unless the text reads as a number above zero; empty and unreadable
    // texts count as zero.
    EXPECT_EQ(OutputTypesOffered("0").size(), 4u);
    EXPECT_EQ(OutputTypesOffered("").size(), 4u);
    EXPECT_EQ(OutputTypesOffered("abc").size(), 4u);
    EXPECT_EQ(OutputTypesOffered("-1").size(), 4u);
    const auto all = OutputTypesOffered("1");
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all[0], "ON/OFF");
    EXPECT_EQ(all[5], "SCR/SSR");
    EXPECT_EQ(all[12], "RLY/RLY");
    // The fraction must not be cut to an integer: 0.5 would become 0 and offer four types instead
    // of thirteen.
    EXPECT_EQ(OutputTypesOffered("0.5").size(), 13u);
}

TEST(GOutputLogic, EnableTable) {
    // O.ACT, HCT, CCT, HYS, CEO, OL-H, OL-L
    struct Case {
        // In the paired types the first half decides HCT and the second half CCT, each on for SSR
        // or RLY and off for SCR. "SSR/SCR" thus enables HCT alone and "SCR/SSR" CCT alone.
        const char* text;
        OutputEnables on;
    } cases[] = {
        {"ON/OFF", {true, false, false, true, false, false, false}},
        {"SSR", {true, true, false, false, false, true, true}},
        {"RLY", {true, true, false, false, false, true, true}},
        {"SCR", {true, false, false, false, false, true, true}},
        {"SCR/SCR", {false, false, false, true, true, true, true}},
        {"SSR/SCR", {false, true, false, true, true, true, true}},
        {"RLY/SCR", {false, true, false, true, true, true, true}},
        {"SCR/SSR", {false, false, true, true, true, true, true}},
        {"SCR/RLY", {false, false, true, true, true, true, true}},
        {"SSR/SSR", {false, true, true, true, true, true, true}},
        {"RLY/SSR", {false, true, true, true, true, true, true}},
        {"SSR/RLY", {false, true, true, true, true, true, true}},
        {"RLY/RLY", {false, true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto e = OutputEnablesFor(c.text);
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, c.on);
    }
    // The counts must match, so a type added to kOutputTypes also needs a row above.
    EXPECT_EQ(std::size(cases), kOutputTypes.size());
    // An unknown text gives no result at all, which callers can tell apart from a set of flags
    // that are all off.
    EXPECT_FALSE(OutputEnablesFor(""));
    EXPECT_FALSE(OutputEnablesFor("ssr"));
}

// ---- PID group ----------------------------------------------------------------

TEST(GPIDLogic, FieldsRegistersAndScales) {
    // The register is 300 + 10 * set + field, with sets counted from one and fields from zero: set
    // 2, field 8 gives 328.
    EXPECT_EQ(PidFieldReg(1, 0), 310);
    EXPECT_EQ(PidFieldReg(2, 8), 328);
    EXPECT_EQ(PidFieldReg(4, 8), 348);
    EXPECT_FALSE(PidFieldExists(3, 8));
    EXPECT_TRUE(PidFieldExists(3, 7));
    EXPECT_EQ(PidFieldScale(0), PidScale::Tenths);
    EXPECT_EQ(PidFieldScale(1), PidScale::Whole);
    EXPECT_EQ(PidFieldScale(4), PidScale::Tenths);
    EXPECT_EQ(PidFieldScale(5), PidScale::Whole);
    EXPECT_EQ(PidFieldScale(7), PidScale::Tenths);
    EXPECT_EQ(PidFieldScale(8), PidScale::DecimalPoint);
    EXPECT_EQ(PidFieldMnemonic(1, 4), "1.Pc");
    EXPECT_EQ(PidFieldMnemonic(2, 8), "2.LVL");
    // Field 8 has its own mnemonic in set 4, LVLD, where set 2 shows LVL.
    EXPECT_EQ(PidFieldMnemonic(4, 8), "4.LVLD");
    EXPECT_STREQ(PidFieldCaption(4, 8), "PID Level Derivation");
}

// The enable rules by output type and level: which fields of every set stay
// enabled (a bit per field index), the ARW controls and the check box.
TEST(GPIDLogic, EnableRulesByOutputAndLevel) {
    struct Case {
        const char* out;
        const char* level;
        // 0x007 is fields 0 to 2, 0x107 adds the level field 8, 0x0FF is fields 0 to 7 and 0x1FF
        // all nine. Bit 8 is set only in rows whose level is exactly "ON".
        unsigned fields;  // bit i: field i enabled (sets 1, 2, 4; set 3 without bit 8)
        bool arw;
        bool chb;
    } cases[] = {
        {"ON/OFF", "ON", 0x000, false, false},
        {"ON/OFF", "OFF", 0x000, false, false},
        {"SSR", "OFF", 0x007, true, false},
        {"SCR", "ON", 0x107, true, true},
        {"RLY", "ON", 0x107, true, true},
        {"SCR/SSR", "ON", 0x1FF, true, true},
        {"RLY/RLY", "OFF", 0x0FF, true, false},
        {"", "ON", 0x1FF, true, true},      // no output type read: no change
        {"SSR", "", 0x007, true, false},    // level not exactly "ON"
        {"SSR", "on", 0x007, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.out) + " / " + c.level);
        // A fresh object per case starts with everything enabled. The row without an output type
        // relies on this, since UpdateEnables then leaves the flags as they were.
        PidEnables e;
        UpdateEnables(e, c.out, c.level);
        for (int s = 1; s <= kPidSets; ++s)
            for (int i = 0; i < kPidFields; ++i) {
                // Set 3 has no field 8, so the expected bit 8 says nothing about it and is
                // skipped.
                if (!PidFieldExists(s, i)) continue;
                EXPECT_EQ(e.field[s - 1][i], ((c.fields >> i) & 1u) != 0) << "set " << s << " field " << i;
            }
        EXPECT_EQ(e.optARW, c.arw);
        EXPECT_EQ(e.txtARW, c.arw);
        EXPECT_EQ(e.lblUnitARW, c.arw);
        EXPECT_EQ(e.chbPID4Visible, c.chb);
    }
}

TEST(GPIDLogic, SetFieldEnabledShowsTheCheckBoxOnlyForSetFourLevel) {
    // The same object is carried through all the calls, so their order matters: each check builds
    // on the state the previous call left.
    PidEnables e;
    SetFieldEnabled(e, 3, 8, false);  // no such field
    EXPECT_EQ(e, PidEnables{});
    SetFieldEnabled(e, 2, 8, false);
    EXPECT_TRUE(e.chbPID4Visible);
    SetFieldEnabled(e, 4, 8, false);
    EXPECT_FALSE(e.chbPID4Visible);
    SetFieldEnabled(e, 4, 8, true);
    EXPECT_TRUE(e.chbPID4Visible);
}

TEST(GPIDLogic, ArwOptions) {
    // With the option on, the old text is dropped for "0" and the field is locked.
    EXPECT_EQ(ArwAfterOption(true, "80.0").text, "0");
    EXPECT_FALSE(ArwAfterOption(true, "80.0").enabled);
    // With the option off, a zero, empty or unreadable value is replaced by "50.0"; a usable one
    // such as "80.0" is kept as typed.
    EXPECT_EQ(ArwAfterOption(false, "0").text, "50.0");
    EXPECT_EQ(ArwAfterOption(false, "").text, "50.0");
    EXPECT_EQ(ArwAfterOption(false, "abc").text, "50.0");
    EXPECT_EQ(ArwAfterOption(false, "80.0").text, "80.0");
    EXPECT_TRUE(ArwAfterOption(false, "80.0").enabled);
}
