// The native library of bench_extension: one function of two reals.

extern "C" __attribute__((visibility("default"))) double bench_add(double a, double b)
{
    return a + b;
}
