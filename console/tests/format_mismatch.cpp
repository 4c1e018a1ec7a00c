// One wrong use of a format per MISMATCH_ case: each must stop the build on
// the format check. MISMATCH_none is the control, which must build.
#include <console/console.hpp>

#include <cstdint>

int main()
{
    [[maybe_unused]] std::int16_t num = 0;
    [[maybe_unused]] std::uint32_t dmare = 0;
    [[maybe_unused]] float c1 = 0;
    [[maybe_unused]] char risp = 0;
    [[maybe_unused]] int wide = 0;
    [[maybe_unused]] double precise = 0;
#if defined(MISMATCH_none)
    console::scanf("%d %lu %f %c", num, dmare, c1, risp);
    console::printf("è %d %lu %f %f €", num, dmare, c1, precise);
    console::system("PAUSE");
#elif defined(MISMATCH_scan_d_into_int)
    console::scanf("%d", wide);
#elif defined(MISMATCH_scan_lu_into_int16)
    console::scanf("%lu", num);
#elif defined(MISMATCH_scan_f_into_double)
    console::scanf("%f", precise);
#elif defined(MISMATCH_scan_c_into_int16)
    console::scanf("%c", num);
#elif defined(MISMATCH_print_d_with_int)
    console::printf("%d", num + num);  // the sum is an int: it must be cast back to 16 bits
#elif defined(MISMATCH_print_lu_with_int16)
    console::printf("%lu", num);
#elif defined(MISMATCH_print_f_with_int16)
    console::printf("%f", num);
#elif defined(MISMATCH_missing_argument)
    console::printf("%d %d", num);
#elif defined(MISMATCH_extra_argument)
    console::scanf("%d", num, num);
#elif defined(MISMATCH_unknown_conversion)
    console::printf("%x", dmare);
#elif defined(MISMATCH_letter_outside_windows_1252)
    console::printf("ŋ");
#elif defined(MISMATCH_literal_in_read_format)
    console::scanf("%d,%d", num, num);
#elif defined(MISMATCH_pause_with_a_command)
    console::system("ls");
#endif
}
