// The 4 x 4 matrix inverse: a new array holding the adjugate over the determinant, or the argument
// itself when the determinant is zero within the comparison epsilon.

#include "TypesetTestSupport.h"

#include <array>
#include <cmath>
#include <random>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using Matrix = std::array<double, 16>;

class MatrixInverse : public TypesetTest {
protected:
    void TearDown() override
    {
        // The epsilon belongs to the runtime, not to one test: the singular case ends with it at
        // 1e-7, which would otherwise carry over into the comparisons of later tests.
        Run(f_math_set_epsilon, Real(0.00001));
        TypesetTest::TearDown();
    }

    static Value ArrayOf(const Matrix& m)
    {
        Value array = Run(f_array_create, Real(16), Real(0));
        for (int i = 0; i < 16; ++i) array.SetAt(i, Real(m[size_t(i)]));
        return array;
    }
    static Matrix MatrixOf(const Value& array)
    {
        Matrix m{};
        for (int i = 0; i < 16; ++i) m[size_t(i)] = array.At(i).ToReal();
        return m;
    }
    // Row-major product: row r, column c sits at r * 4 + c. The sums build up in p, so it has to
    // start at zero.
    static Matrix Product(const Matrix& a, const Matrix& b)
    {
        Matrix p{};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 4; ++k) p[size_t(r * 4 + c)] += a[size_t(r * 4 + k)] * b[size_t(k * 4 + c)];
        return p;
    }
    static double DistanceFromIdentity(const Matrix& m)
    {
        double worst = 0;
        // The diagonal sits at 0, 5, 10 and 15, the multiples of 5, where 1 is expected; elsewhere
        // it is 0. The largest deviation is kept.
        for (int i = 0; i < 16; ++i) worst = std::max(worst, std::fabs(m[size_t(i)] - (i % 5 == 0 ? 1.0 : 0.0)));
        return worst;
    }
};

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(MatrixInverse, KnownMatricesInvertToKnownResults)
{
    struct Row {
        const char* name;
        Matrix matrix;
        Matrix inverse;
    };
    const Row rows[] = {
        {"the identity", kIdentity, kIdentity},
        {"a translation in 12 to 14",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 4, -5, 1}},
        {"a translation in 3, 7 and 11",
         {1, 0, 0, 3, 0, 1, 0, -4, 0, 0, 1, 5, 0, 0, 0, 1},
         {1, 0, 0, -3, 0, 1, 0, 4, 0, 0, 1, -5, 0, 0, 0, 1}},
        {"a scale",
         {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1},
         {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value argument = ArrayOf(row.matrix);
        const Value inverse = Run(twl_Script___typeset_matrix_inverse, argument);
        // Equality of arrays is by identity here: for the identity matrix the result has the same
        // contents as the argument and must still compare unequal.
        EXPECT_FALSE(inverse == argument) << "a new array";
        EXPECT_EQ(Length(inverse), 16);
        // Exact comparison works because the determinants are powers of two (the scale's is 2 * 4
        // * 0.5 = 4), so the divisions do not round. A -0 from a cofactor's sign still equals 0.
        EXPECT_EQ(MatrixOf(inverse), row.inverse);
        EXPECT_EQ(MatrixOf(argument), row.matrix) << "the argument is untouched";
    }
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(MatrixInverse, AThousandRandomMatricesTimesTheirInverseAreTheIdentity)
{
    // The fixed seed repeats the same matrices on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(76);
    std::uniform_real_distribution<double> element(-1.0, 1.0);
    double worst = 0;
    for (int n = 0; n < 1000; ++n) {
        Matrix m{};
        for (double& e : m) e = element(random);
        // The diagonal ends up between 3 and 5, while the other three elements of a row add up to
        // at most 3 in size.
        for (int i = 0; i < 4; ++i) m[size_t(i * 5)] += 4.0; // kept well away from singular
        const Matrix inverse = MatrixOf(Run(twl_Script___typeset_matrix_inverse, ArrayOf(m)));
        // Both orders are multiplied, as a true inverse has to work from the left and from the
        // right.
        worst = std::max({worst, DistanceFromIdentity(Product(m, inverse)), DistanceFromIdentity(Product(inverse, m))});
    }
    EXPECT_LE(worst, 1e-9);
}

TEST_F(MatrixInverse, ASingularMatrixComesBackItselfWithAWarning)
{
    // The determinant is 0.01 * 0.01 * 0.01 * 1 = 1e-6: below an epsilon of 1e-5, so it counts as
    // zero, but above 1e-7, so the last row inverts the same matrix.
    const Matrix small = {0.01, 0, 0, 0, 0, 0.01, 0, 0, 0, 0, 0.01, 0, 0, 0, 0, 1};
    struct Row {
        const char* name;
        Matrix matrix;
        double epsilon;
        bool singular;
    };
    const Row rows[] = {
        {"a scale of 0.01 under the default epsilon", small, 0.00001, true},
        {"all zero", {}, 0.00001, true},
        {"the same scale at 1e-7", small, 0.0000001, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Run(f_math_set_epsilon, Real(row.epsilon));
        const Value argument = ArrayOf(row.matrix);
        const Value result = Run(twl_Script___typeset_matrix_inverse, argument);
        EXPECT_EQ(result == argument, row.singular);
        EXPECT_EQ(NewLines(),
                  row.singular ? Lines{TypesetTrace("Warning! Determinant of the matrix is zero")} : Lines{});
        if (row.singular) {
            Value same = result;
            // Writing through the result and reading the argument shows that both handles share
            // one array, not two with equal contents.
            same.SetAt(0, Real(9));
            EXPECT_TRUE(argument.At(0) == Real(9)) << "the caller's own array";
        } else {
            const Matrix inverse = MatrixOf(result);
            // Each is 0.01 * 0.01 / 1e-6 = 100, with a tolerance because 0.01 has no exact binary
            // form.
            for (int i : {0, 5, 10}) EXPECT_NEAR(inverse[size_t(i)], 100.0, 1e-9);
            EXPECT_NEAR(inverse[15], 1.0, 1e-12);
        }
    }
}

TEST_F(MatrixInverse, ElementsPastTheSixteenthAreIgnoredAndShortArraysRaise)
{
    Value argument = ArrayOf(kIdentity);
    // Writing past the end grows the array to 20 elements; the inverse must still have 16.
    for (int i = 16; i < 20; ++i) argument.SetAt(i, Real(99));
    EXPECT_EQ(Length(Run(twl_Script___typeset_matrix_inverse, argument)), 16);
    // The text also fixes the order of reads: the first element asked for past the four is 5, not
    // 4, so reordering the terms of the inverse can change this message.
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_matrix_inverse, Array(Real(1), Real(2), Real(3), Real(4))); }),
              "index out of bounds request 5 maximum size is 4");
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_matrix_inverse, Real(1)); }),
              "trying to index variable that is not an array");
}

} // namespace
