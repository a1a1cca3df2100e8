/* Calls all seven functions once, then sleeps with interrupts disabled. */
void twin_a(void), twin_b(void), keep_me(void), sect_a(void), sect_b(void), file_c(void), asm_twin(void);
int main(void)
{
    twin_a(); twin_b(); keep_me(); sect_a(); sect_b(); file_c(); asm_twin();
    __asm__ volatile("cli\n\tsleep");
    return 0;
}
