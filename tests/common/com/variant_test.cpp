/*
 * Checks how Variant values convert, copy and refer to one another, and how SafeArray treats
 * bounds and element types. The conversions are driven by a table: a row holds an input, a target
 * type, the expected HRESULT and the expected value, and one parameterised test passes it through
 * changeType. Separate tests cover what such a row cannot express, such as dates before the epoch,
 * deep copies, assignment from within the same value, and references that write to a caller's
 * variable.
 */
#include <gtest/gtest.h>

#include "common/com/variant.h"

using namespace dorn::com;

namespace {

// One row of the table. expected counts only when hr is a success code; the failing rows put an
// empty Variant there. label becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores.
struct Coercion {
    const char* label;
    Variant from;
    VARTYPE to;
    HRESULT hr;
    Variant expected;
};

class CoercionTest : public ::testing::TestWithParam<Coercion> {};

TEST_P(CoercionTest, ChangeType) {
    const Coercion& c = GetParam();
    // No row expects this text, so a conversion that reports success without writing its result
    // fails the comparison.
    Variant out = Variant("untouched");
    HRESULT hr = c.from.changeType(c.to, out);
    EXPECT_EQ(hr, c.hr) << hresultName(hr);
    if (SUCCEEDED(c.hr)) {
        EXPECT_EQ(out, c.expected) << varTypeName(out.type());
    }
}

Date dateOf(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    Date r;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_TRUE(Date::fromParts(y, m, d, h, mi, s, r));
    return r;
}

// Currency counts ten-thousandths: Currency{25000} is 2.5 and becomes 2, while 1.23456 scales to
// 12345.6 and is kept as 12346. Empty and null differ: empty turns into 0, "" or a null object,
// null is refused as a number, and so is an empty text. Arrays convert element by element and keep
// their lower bound, so {1.5, 2.5} from bound 1 becomes {2, 2} from bound 1; a single bad element
// fails the whole array.
INSTANTIATE_TEST_SUITE_P(
    Rules, CoercionTest,
    ::testing::Values(
        // Numbers to integers round half to even, as automation callers expect.
        Coercion{"r8_half_down", Variant(2.5), VT_I4, S_OK, Variant(2)},
        Coercion{"r8_half_up", Variant(3.5), VT_I4, S_OK, Variant(4)},
        Coercion{"r8_negative_half", Variant(-2.5), VT_I2, S_OK, Variant(int16_t{-2})},
        Coercion{"i4_to_i2_overflow", Variant(40000), VT_I2, DISP_E_OVERFLOW, Variant()},
        Coercion{"r8_to_i4_overflow", Variant(3e9), VT_I4, DISP_E_OVERFLOW, Variant()},
        Coercion{"cy_to_i4_rounds_even", Variant(Currency{25000}), VT_I4, S_OK, Variant(2)},
        Coercion{"bool_true_is_minus_one", Variant(true), VT_I4, S_OK, Variant(-1)},
        Coercion{"empty_is_zero", Variant(), VT_I4, S_OK, Variant(0)},
        Coercion{"null_is_no_number", Variant::null(), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        Coercion{"text_number", Variant(" 12 "), VT_I4, S_OK, Variant(12)},
        Coercion{"text_decimal_point", Variant("1.25"), VT_R8, S_OK, Variant(1.25)},
        Coercion{"text_hex", Variant("&HFF"), VT_I4, S_OK, Variant(255)},
        Coercion{"text_not_number", Variant("abc"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        Coercion{"text_empty_not_number", Variant(""), VT_R8, DISP_E_TYPEMISMATCH, Variant()},
        Coercion{"r8_to_r4_overflow", Variant(1e300), VT_R4, DISP_E_OVERFLOW, Variant()},
        // To text: 15 significant digits for doubles, 7 for singles, True/False.
        Coercion{"r8_text", Variant(0.1), VT_BSTR, S_OK, Variant("0.1")},
        Coercion{"r8_third", Variant(1.0 / 3), VT_BSTR, S_OK, Variant("0.333333333333333")},
        Coercion{"r8_big", Variant(1e20), VT_BSTR, S_OK, Variant("1E+20")},
        Coercion{"r4_text", Variant(0.1f), VT_BSTR, S_OK, Variant("0.1")},
        Coercion{"i2_text", Variant(int16_t{-7}), VT_BSTR, S_OK, Variant("-7")},
        Coercion{"bool_text", Variant(false), VT_BSTR, S_OK, Variant("False")},
        Coercion{"cy_text", Variant(Currency{-12345}), VT_BSTR, S_OK, Variant("-1.2345")},
        Coercion{"cy_whole_text", Variant(Currency{20000}), VT_BSTR, S_OK, Variant("2")},
        Coercion{"empty_text", Variant(), VT_BSTR, S_OK, Variant("")},
        Coercion{"date_text", Variant(dateOf(2024, 2, 29, 13, 5, 9)), VT_BSTR, S_OK, Variant("2024/02/29 13:05:09")},
        // To BOOL: any non-zero number; the words True and False in any case.
        Coercion{"number_to_bool", Variant(0.5), VT_BOOL, S_OK, Variant(true)},
        Coercion{"zero_to_bool", Variant(0), VT_BOOL, S_OK, Variant(false)},
        Coercion{"word_to_bool", Variant("TRUE"), VT_BOOL, S_OK, Variant(true)},
        Coercion{"word_false", Variant("false"), VT_BOOL, S_OK, Variant(false)},
        Coercion{"bad_word_to_bool", Variant("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, Variant()},
        // Currency keeps four decimals.
        Coercion{"r8_to_cy", Variant(1.23456), VT_CY, S_OK, Variant(Currency{12346})},
        Coercion{"cy_to_r8", Variant(Currency{15000}), VT_R8, S_OK, Variant(1.5)},
        // Dates from text and numbers.
        Coercion{"text_to_date", Variant("2024/01/31 12:00:00"), VT_DATE, S_OK, Variant(dateOf(2024, 1, 31, 12))},
        Coercion{"dash_text_to_date", Variant("1899-12-30"), VT_DATE, S_OK, Variant(Date{0})},
        Coercion{"bad_date", Variant("2024/02/30"), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
        Coercion{"number_to_date", Variant(1.5), VT_DATE, S_OK, Variant(Date{1.5})},
        // Objects and arrays do not turn into scalars or back.
        Coercion{"empty_is_nothing", Variant(), VT_DISPATCH, S_OK, Variant(static_cast<IDispatch*>(nullptr))},
        Coercion{"number_is_no_object", Variant(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, Variant()},
        Coercion{"array_is_no_scalar", Variant(SafeArray::from(std::vector<int32_t>{1})), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        Coercion{"scalar_is_no_array", Variant(1), VT_ARRAY | VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        Coercion{"array_elementwise", Variant(SafeArray::from(std::vector<double>{1.5, 2.5}, 1)), VT_ARRAY | VT_I4, S_OK,
                 Variant(SafeArray::from(std::vector<int32_t>{2, 2}, 1))},
        Coercion{"array_element_fails", Variant(SafeArray::from(std::vector<std::string>{"1", "x"})), VT_ARRAY | VT_R8,
                 DISP_E_TYPEMISMATCH, Variant()}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Variant, BoolIsVariantBool) {
    // VARIANT_TRUE is -1, with all bits set, which is why the table expects -1 when True becomes a
    // number.
    EXPECT_EQ(Variant(true).boolVal(), VARIANT_TRUE);
    EXPECT_EQ(Variant(false).boolVal(), VARIANT_FALSE);
    EXPECT_EQ(Variant(true).type(), VT_BOOL);
}

TEST(Variant, DatesBeforeTheEpochKeepTheirTime) {
    // 1899-12-29 06:00 is -1.25: the whole part counts days back, the fraction the time.
    Date d = dateOf(1899, 12, 29, 6);
    // Day 0 is 1899-12-30, so the day before is -1, and 06:00 is a quarter of a day. The quarter
    // extends the number away from zero; plain addition would give -0.75, which stands for 18:00
    // on day 0.
    EXPECT_DOUBLE_EQ(d.value, -1.25);
    EXPECT_EQ(formatDate(d), "1899/12/29 06:00:00");
    // A time of exactly midnight is left out of the text.
    EXPECT_EQ(formatDate(dateOf(2000, 1, 1)), "2000/01/01");
}

TEST(Variant, CopiesOfArraysAreDeep) {
    Variant a(SafeArray::from(std::vector<int32_t>{1, 2, 3}));
    Variant b = a;
    // Written through the copy; if both shared one buffer, the 9 would appear in a as well.
    ASSERT_EQ(b.array().put(0, Variant(9)), S_OK);
    EXPECT_EQ(a.array()[0], Variant(1));
    EXPECT_EQ(b.array()[0], Variant(9));
}

TEST(Variant, AssigningAnElementOfItselfIsSafe) {
    SafeArray arr(VT_VARIANT, 2);
    arr.put(0, Variant(SafeArray::from(std::vector<int32_t>{7})));
    Variant v(arr);
    // The new value comes from inside the array that v is about to give up, so it has to be
    // secured before the old array is released.
    v = v.array()[0];
    EXPECT_EQ(v, Variant(SafeArray::from(std::vector<int32_t>{7})));
}

TEST(SafeArray, BoundsAndElementType) {
    // Three elements from -1 on have the indexes -1, 0 and 1: the upper bound is the lower bound
    // plus the count minus 1.
    SafeArray a(VT_R8, 3, -1);
    EXPECT_EQ(a.lowerBound(), -1);
    EXPECT_EQ(a.upperBound(), 1);
    EXPECT_EQ(a.put(1, Variant("2.5")), S_OK);  // coerced to the element type
    Variant v;
    EXPECT_EQ(a.get(1, v), S_OK);
    EXPECT_EQ(v, Variant(2.5));
    EXPECT_EQ(a.get(-1, v), S_OK);
    // An element that was never written reads as the zero of its type, not as empty.
    EXPECT_EQ(v, Variant(0.0));
    EXPECT_EQ(a.get(2, v), DISP_E_BADINDEX);
    EXPECT_EQ(a.get(-2, v), DISP_E_BADINDEX);
    EXPECT_EQ(a.put(0, Variant("x")), DISP_E_TYPEMISMATCH);
    // By the same sum an empty array from 1 ends at 1 + 0 - 1 = 0, so a loop from the lower to the
    // upper bound does not run.
    EXPECT_EQ(SafeArray(VT_I4, 0, 1).upperBound(), 0);

    // With VT_VARIANT each element keeps the type it was given; the coercion happens in toVector,
    // which turns the number 2 into "2".
    SafeArray mixed(VT_VARIANT, 2);
    EXPECT_EQ(mixed.put(0, Variant("a")), S_OK);
    EXPECT_EQ(mixed.put(1, Variant(2)), S_OK);
    std::vector<std::string> texts;
    EXPECT_EQ(mixed.toVector(texts), S_OK);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "2"}));
    std::vector<bool> flags;
    EXPECT_EQ(SafeArray::from(std::vector<int32_t>{0, 3}).toVector(flags), S_OK);
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
}

TEST(Variant, ReferencesWriteThroughToTheCallersVariable) {
    Variant any;
    Variant r = Variant::ref(any);
    EXPECT_EQ(r.type(), VT_BYREF | VT_VARIANT);
    EXPECT_EQ(r.assign(Variant("text")), S_OK);
    EXPECT_EQ(any, Variant("text"));

    // A typed variable keeps its type: the value is coerced, or refused.
    Variant count(int32_t{0});
    // The reference takes its type from what the variable holds now, VT_I4, unlike the VT_VARIANT
    // reference above, through which an empty variable could become text.
    Variant t = Variant::typedRef(count);
    EXPECT_EQ(t.type(), VT_BYREF | VT_I4);
    EXPECT_EQ(t.assign(Variant(2.5)), S_OK);
    EXPECT_EQ(count, Variant(2));
    EXPECT_EQ(t.assign(Variant("many")), DISP_E_TYPEMISMATCH);
    // The refused assignment left the earlier 2 in place.
    EXPECT_EQ(count, Variant(2));

    // Reading follows the reference.
    Variant out;
    EXPECT_EQ(t.changeType(VT_BSTR, out), S_OK);
    EXPECT_EQ(out.bstr(), "2");
}

}  // namespace
