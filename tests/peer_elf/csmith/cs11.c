/*
 * This is a RANDOMLY GENERATED PROGRAM.
 *
 * Generator: csmith 2.3.0
 * Git version: 30dccd7
 * Options:   --seed 11 --no-argc --max-funcs 5 --max-block-depth 3 --max-array-dim 1 --max-array-len-per-dim 4 --max-struct-fields 4 --no-bitfields --no-volatiles --quiet -o cs11.c
 * Seed:      11
 */

#include "csmith.h"


static long __undefined;



static int32_t g_6 = 0L;
static int8_t g_21 = 1L;
static int32_t g_54 = (-10L);
static int32_t g_56 = 0L;
static int16_t g_65 = 9L;
static int16_t g_67 = 0x8336L;
static int16_t *g_66 = &g_67;
static uint64_t g_71 = 0xB64E3176A90D2634LL;
static uint16_t g_92 = 65534UL;
static int32_t g_96 = 0x60EFD82BL;
static uint8_t g_108 = 0x4BL;
static int64_t g_130 = (-10L);
static uint32_t g_132 = 4294967292UL;
static int8_t g_138 = 4L;
static uint32_t g_139[1] = {6UL};
static int32_t *g_145 = &g_96;
static int32_t g_149 = 1L;
static uint16_t g_150[1] = {0x4D1EL};
static int16_t g_161 = (-1L);
static int64_t g_162 = 0L;
static int16_t g_163[2] = {0L,0L};
static uint64_t g_164 = 0x524DCE9756814FFFLL;
static int8_t *g_168 = (void*)0;
static uint16_t g_218[4] = {0x5C58L,0x5C58L,0x5C58L,0x5C58L};



static int32_t  func_1(void);
static int32_t  func_2(uint16_t  p_3, uint16_t  p_4, int8_t  p_5);
static int32_t  func_7(int32_t  p_8, int32_t  p_9, uint16_t  p_10);
static int32_t  func_12(int8_t  p_13, int8_t  p_14, uint64_t  p_15, int16_t  p_16);
static int16_t  func_27(uint64_t  p_28, uint8_t  p_29, int32_t  p_30, uint8_t  p_31);





static int32_t  func_1(void)
{ 
    uint8_t l_11 = 0xD2L;
    int32_t l_22[1];
    int32_t *l_95[1];
    int32_t l_97[1];
    int32_t *l_119 = &g_54;
    int64_t l_175 = 0xB69564F80C1E2637LL;
    int8_t **l_199 = &g_168;
    int32_t l_205[2];
    uint16_t l_207 = 65535UL;
    int i;
    for (i = 0; i < 1; i++)
        l_22[i] = 0xF609B2B5L;
    for (i = 0; i < 1; i++)
        l_95[i] = &g_96;
    for (i = 0; i < 1; i++)
        l_97[i] = 0xC08C926BL;
    for (i = 0; i < 2; i++)
        l_205[i] = (-9L);
    if ((l_175 = func_2(g_6, (((func_7(l_11, ((*l_119) = (func_12(l_11, ((safe_rshift_func_uint8_t_u_u((l_11 ^ ((l_22[0] = (safe_mul_func_int16_t_s_s(g_21, 1L))) , ((safe_add_func_int32_t_s_s((g_96 ^= (safe_sub_func_int16_t_s_s(func_27(g_6, l_11, ((((g_6 | g_6) & 9L) ^ g_21) >= g_6), l_22[0]), 6UL))), 0x05A4DEA9L)) , g_6))), g_6)) , g_96), g_6, l_97[0]) , 0x8E545B7EL)), g_6) , 0x0796892AB80D1030LL) ^ g_130) , g_56), g_149)))
    { 
        uint32_t l_176 = 18446744073709551615UL;
        uint8_t *l_185[4] = {&g_108,&g_108,&g_108,&g_108};
        uint16_t l_204 = 0UL;
        int8_t l_216 = 0L;
        int16_t l_217 = (-6L);
        int32_t l_220 = (-6L);
        int i;
        g_6 = l_176;
        for (l_175 = 0; (l_175 >= 0); l_175 -= 1)
        { 
            int32_t l_177 = 0x88FCDEF6L;
            uint32_t l_178 = 0xB32EB6C4L;
            int32_t l_219 = (-1L);
            l_178--;
            for (g_96 = 0; (g_96 >= 0); g_96 -= 1)
            { 
                int32_t **l_190 = &l_95[g_96];
                int i;
                g_6 = (safe_sub_func_uint32_t_u_u((l_178 ^ (&g_108 == l_185[1])), (safe_sub_func_int32_t_s_s(l_178, (g_132++)))));
                (*l_190) = &g_56;
                l_220 = (l_219 = ((((safe_lshift_func_int8_t_s_u((((safe_lshift_func_int16_t_s_s((*g_66), (safe_sub_func_int16_t_s_s((*g_66), l_176)))) | (l_199 != ((((((safe_sub_func_uint8_t_u_u((g_108 = (safe_div_func_int64_t_s_s(l_204, l_205[0]))), (g_218[2] = ((+l_207) , ((safe_add_func_uint16_t_u_u(g_163[0], (safe_sub_func_int32_t_s_s(((safe_sub_func_uint8_t_u_u((((safe_lshift_func_int16_t_s_u((0x61L != 1UL), 13)) || l_177) != 0xB031L), l_216)) <= l_217), 0xF44C74F7L)))) | g_163[1]))))) , &g_164) != (void*)0) , (void*)0) != &g_145) , (void*)0))) > 0x4373L), g_149)) < 1L) < g_138) && (**l_190)));
            }
        }
    }
    else
    { 
        return g_56;
    }
    return g_150[0];
}




static int32_t  func_2(uint16_t  p_3, uint16_t  p_4, int8_t  p_5)
{ 
    int32_t *l_153 = &g_96;
    int32_t *l_154 = &g_56;
    int32_t *l_155 = (void*)0;
    int32_t *l_156 = (void*)0;
    int32_t *l_157 = &g_96;
    int32_t *l_158 = &g_56;
    int32_t *l_159 = &g_56;
    int32_t *l_160[1];
    int i;
    for (i = 0; i < 1; i++)
        l_160[i] = (void*)0;
    g_164--;
    if (p_4)
    { 
        int8_t **l_167[4];
        int i;
        for (i = 0; i < 4; i++)
            l_167[i] = (void*)0;
        if (((&g_21 == (g_168 = &g_21)) > (safe_div_func_uint32_t_u_u((safe_mod_func_int32_t_s_s((p_3 , ((p_4 && (p_4 , (safe_add_func_uint8_t_u_u(((*l_153) > (0x768AD1B2B9424D4BLL | ((void*)0 == &g_21))), 8UL)))) , 1L)), 0x2AD8C3D5L)), (-1L)))))
        { 
            (*l_154) ^= 0x2AFAD200L;
            return p_5;
        }
        else
        { 
            return p_3;
        }
    }
    else
    { 
        return p_5;
    }
}




static int32_t  func_7(int32_t  p_8, int32_t  p_9, uint16_t  p_10)
{ 
    int8_t *l_121 = (void*)0;
    int8_t **l_120 = &l_121;
    int8_t ***l_122 = &l_120;
    int32_t l_136 = (-1L);
    int32_t l_147[2];
    int32_t l_148 = 0x911BFE60L;
    int i;
    for (i = 0; i < 2; i++)
        l_147[i] = 0x08D42941L;
    (*l_122) = (g_6 , l_120);
    for (g_56 = (-8); (g_56 > 27); g_56++)
    { 
        int16_t l_131 = 0x1A19L;
        int32_t *l_135 = &g_96;
        int32_t l_137[2];
        int32_t *l_146[1];
        int i;
        for (i = 0; i < 2; i++)
            l_137[i] = 0xADD41A25L;
        for (i = 0; i < 1; i++)
            l_146[i] = &l_136;
        for (g_67 = 20; (g_67 < 5); g_67--)
        { 
            int32_t *l_127 = &g_96;
            int32_t *l_128 = (void*)0;
            int32_t *l_129[2];
            int i;
            for (i = 0; i < 2; i++)
                l_129[i] = (void*)0;
            g_132++;
            l_135 = &p_8;
            g_139[0]++;
            for (p_10 = 0; (p_10 > 31); p_10 = safe_add_func_uint16_t_u_u(p_10, 1))
            { 
                int32_t **l_144[3];
                int i;
                for (i = 0; i < 3; i++)
                    l_144[i] = &l_127;
                g_145 = (void*)0;
            }
        }
        --g_150[0];
    }
    return g_130;
}




static int32_t  func_12(int8_t  p_13, int8_t  p_14, uint64_t  p_15, int16_t  p_16)
{ 
    uint32_t l_98 = 0x884A1846L;
    int32_t *l_99 = &g_96;
    int32_t l_104 = 3L;
    int32_t l_105 = 1L;
    int32_t l_106 = 0x68C50A10L;
    int32_t l_107[2];
    int16_t *l_117 = &g_67;
    int i;
    for (i = 0; i < 2; i++)
        l_107[i] = 0x0D0ED264L;
lbl_118:
    (*l_99) = l_98;
    for (g_65 = 0; (g_65 != 0); g_65++)
    { 
        int16_t l_102 = 0x42CBL;
        int32_t *l_103[3];
        uint64_t l_111[4] = {0x15057498DD06FED4LL,0x15057498DD06FED4LL,0x15057498DD06FED4LL,0x15057498DD06FED4LL};
        int16_t *l_116[1];
        int i;
        for (i = 0; i < 3; i++)
            l_103[i] = (void*)0;
        for (i = 0; i < 1; i++)
            l_116[i] = &g_65;
        --g_108;
        --l_111[2];
        for (l_105 = (-12); (l_105 >= 22); l_105 = safe_add_func_int16_t_s_s(l_105, 8))
        { 
            (*l_99) ^= (l_116[0] == (l_117 = &l_102));
        }
        if (g_96)
            goto lbl_118;
    }
    return p_15;
}




static int16_t  func_27(uint64_t  p_28, uint8_t  p_29, int32_t  p_30, uint8_t  p_31)
{ 
    uint32_t l_41 = 0xC6F44469L;
    int8_t *l_49 = &g_21;
    int32_t *l_55[4];
    uint8_t *l_76 = (void*)0;
    uint8_t *l_77[3];
    const uint32_t l_93 = 1UL;
    uint32_t l_94 = 4294967295UL;
    int i;
    for (i = 0; i < 4; i++)
        l_55[i] = &g_56;
    for (i = 0; i < 3; i++)
        l_77[i] = (void*)0;
    p_30 = ((safe_add_func_int16_t_s_s((~(safe_rshift_func_int16_t_s_s(p_28, 8))), 0x4BE3L)) & (((0UL <= g_6) | (safe_lshift_func_uint16_t_u_u(((safe_rshift_func_int8_t_s_u(l_41, (safe_mod_func_uint8_t_u_u(((safe_lshift_func_uint16_t_u_u(((((safe_sub_func_uint8_t_u_u(((+((*l_49) = l_41)) != (safe_lshift_func_int16_t_s_u(((g_6 && (g_54 = (l_49 == l_49))) >= 0xA051AAF19195C588LL), 11))), 252UL)) | g_6) || g_6) , l_41), g_6)) >= p_30), 0x46L)))) ^ g_6), l_41))) == l_41));
    for (p_30 = (-1); (p_30 != 4); ++p_30)
    { 
        int16_t *l_64 = &g_65;
        uint64_t *l_70 = &g_71;
        int32_t l_72 = 0L;
        int8_t *l_73 = &g_21;
        int32_t l_74 = (-7L);
        int32_t l_75[2];
        int i;
        for (i = 0; i < 2; i++)
            l_75[i] = 1L;
        l_75[0] |= ((safe_sub_func_uint8_t_u_u((safe_unary_minus_func_uint16_t_u((g_56 < (((*l_64) |= (safe_mod_func_int8_t_s_s(g_54, p_29))) | (p_31 & (((p_29 || ((*g_66) = (((l_64 != g_66) < ((0L && (l_72 = (((*l_70) = ((((safe_mul_func_int16_t_s_s((g_54 || 0L), 6UL)) != g_56) , &g_56) != &g_6)) > g_67))) , 0xEBB4DFC4L)) , p_30))) , (void*)0) == l_73)))))), p_29)) & l_74);
    }
    g_56 = (((p_29++) != (((p_31 || p_28) | (safe_lshift_func_uint8_t_u_s(((*g_66) <= (safe_div_func_int64_t_s_s((g_67 , (((safe_mod_func_uint16_t_u_u(((g_67 | ((safe_add_func_uint8_t_u_u((safe_sub_func_int64_t_s_s((safe_lshift_func_uint16_t_u_u(((*g_66) > p_31), 9)), (((((g_92 = (p_30 > (p_28 >= g_6))) != g_67) , (void*)0) == &p_28) , l_93))), (-7L))) , p_31)) && l_94), p_28)) , 0x16071ECCL) , g_92)), p_31))), g_21))) || 0xA8C3F75BL)) || 1UL);
    return (*g_66);
}





int main (void)
{
    int i;
    int print_hash_value = 0;
    platform_main_begin();
    crc32_gentab();
    func_1();
    transparent_crc(g_6, "g_6", print_hash_value);
    transparent_crc(g_21, "g_21", print_hash_value);
    transparent_crc(g_54, "g_54", print_hash_value);
    transparent_crc(g_56, "g_56", print_hash_value);
    transparent_crc(g_65, "g_65", print_hash_value);
    transparent_crc(g_67, "g_67", print_hash_value);
    transparent_crc(g_71, "g_71", print_hash_value);
    transparent_crc(g_92, "g_92", print_hash_value);
    transparent_crc(g_96, "g_96", print_hash_value);
    transparent_crc(g_108, "g_108", print_hash_value);
    transparent_crc(g_130, "g_130", print_hash_value);
    transparent_crc(g_132, "g_132", print_hash_value);
    transparent_crc(g_138, "g_138", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_139[i], "g_139[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_149, "g_149", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_150[i], "g_150[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_161, "g_161", print_hash_value);
    transparent_crc(g_162, "g_162", print_hash_value);
    for (i = 0; i < 2; i++)
    {
        transparent_crc(g_163[i], "g_163[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_164, "g_164", print_hash_value);
    for (i = 0; i < 4; i++)
    {
        transparent_crc(g_218[i], "g_218[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);
    return 0;
}

/************************ statistics *************************
XXX max struct depth: 0
breakdown:
   depth: 0, occurrence: 58
XXX total union variables: 0

XXX max expression depth: 35
breakdown:
   depth: 1, occurrence: 43
   depth: 2, occurrence: 9
   depth: 3, occurrence: 1
   depth: 6, occurrence: 1
   depth: 14, occurrence: 1
   depth: 24, occurrence: 1
   depth: 25, occurrence: 1
   depth: 28, occurrence: 1
   depth: 30, occurrence: 1
   depth: 35, occurrence: 1

XXX total number of pointers: 37

XXX times a variable address is taken: 38
XXX times a pointer is dereferenced on RHS: 7
breakdown:
   depth: 1, occurrence: 6
   depth: 2, occurrence: 1
XXX times a pointer is dereferenced on LHS: 10
breakdown:
   depth: 1, occurrence: 10
XXX times a pointer is compared with null: 1
XXX times a pointer is compared with address of another variable: 1
XXX times a pointer is compared with another pointer: 2
XXX times a pointer is qualified to be dereferenced: 491

XXX max dereference level: 2
breakdown:
   level: 0, occurrence: 0
   level: 1, occurrence: 27
   level: 2, occurrence: 1
XXX number of pointers point to pointers: 6
XXX number of pointers point to scalars: 31
XXX number of pointers point to structs: 0
XXX percent of pointers has null in alias set: 35.1
XXX average alias set size: 1.19

XXX times a non-volatile is read: 121
XXX times a non-volatile is write: 56
XXX times a volatile is read: 0
XXX    times read thru a pointer: 0
XXX times a volatile is write: 0
XXX    times written thru a pointer: 0
XXX times a volatile is available for access: 0
XXX percentage of non-volatile access: 100

XXX forward jumps: 0
XXX backward jumps: 1

XXX stmts: 40
XXX max block depth: 3
breakdown:
   depth: 0, occurrence: 14
   depth: 1, occurrence: 12
   depth: 2, occurrence: 10
   depth: 3, occurrence: 4

XXX percentage a fresh-made variable is used: 25.1
XXX percentage an existing variable is used: 74.9
********************* end of statistics **********************/

