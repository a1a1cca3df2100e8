/*
 * This is a RANDOMLY GENERATED PROGRAM.
 *
 * Generator: csmith 2.3.0
 * Git version: 30dccd7
 * Options:   --seed 16 --no-argc --max-funcs 5 --max-block-depth 3 --max-array-dim 1 --max-array-len-per-dim 4 --max-struct-fields 4 --no-bitfields --no-volatiles --quiet -o cs16.c
 * Seed:      16
 */

#include "csmith.h"


/* Runs a fixed, input-free computation over file-level globals and prints a checksum of what they
   hold afterwards. main builds the CRC table, calls func_1 once, then feeds the scalar globals and
   struct fields into a running CRC. func_1 chains the other functions inside one loop condition,
   and they work mostly through side effects: their pointer and struct results are largely passed
   along or dropped, while writes to g_2, g_16, g_43, g_56, g_68 and g_70 persist. Changing a
   constant, a short-circuit operand or the order of these writes can change the printed checksum. */
static long __undefined;


#pragma pack(push)
#pragma pack(1)
struct S0 {
   int16_t  f0;
};
#pragma pack(pop)

#pragma pack(push)
#pragma pack(1)
/* Byte packing puts f1 at offset 8 and f2 at offset 10, for a total size of 18. f2 is therefore
   not naturally aligned and should be accessed through the struct, so that the compiler knows
   about the packing. */
struct S1 {
   uint64_t  f0;
   uint16_t  f1;
   uint64_t  f2;
};
#pragma pack(pop)

/* Unlike S0 and S1 this one keeps natural alignment, so an ABI that aligns uint64_t to 8 bytes
   leaves 4 padding bytes after f0. */
struct S2 {
   int32_t  f0;
   uint64_t  f1;
};

/* The const member f0 means a whole S3 cannot be assigned once it exists. Values are made by
   initialisation and travel by return or copy into a new object; the other fields can still be
   written one at a time. */
struct S3 {
   const uint8_t  f0;
   struct S2  f1;
   int8_t  f2;
   int16_t  f3;
};


/* Serves both as the loop counter in func_1 and as the target of g_2, so a write through g_2 while
   it points here would also move the loop. */
static int32_t g_3 = 0x2263126FL;
/* Set to null at the start of func_1 and pointed back at g_3 by func_23 and func_11. Code that
   dereferences it relies on one of those having run first. */
static int32_t *g_2 = &g_3;
/* f0 starts with all bits set. When it is passed as an int shift count it becomes -1, which the
   safe shift helpers answer by returning the left operand unshifted. */
static struct S1 g_16 = {18446744073709551615UL,0x22BAL,9UL};
static uint32_t g_40 = 4294967295UL;
static int8_t g_43[2] = {0L,0L};
static struct S0 g_47 = {6L};
static int8_t g_56 = 0L;
static int32_t g_68 = 1L;
static int32_t g_70 = (-1L);
/* Together with g_98 this gives two more routes to g_43[1]: *g_99 and **g_98 name the same byte
   that func_1 also writes through l_42. */
static int8_t *g_99 = &g_43[1];
static int8_t **g_98 = &g_99;
static int32_t g_105 = 0xC87538C7L;
static struct S3 g_187 = {0x3EL,{9L,0xE17F8277DDD3BA11LL},-8L,0x88FAL};
static uint8_t g_200 = 0xA4L;
static int32_t g_209 = 0xF8154E25L;
/* Aliases the f1 member inside g_187, so a write through this pointer would change fields that
   main hashes. */
static struct S2 *g_216 = &g_187.f1;
static struct S2 *g_233 = (void*)0;
static uint32_t g_236 = 0x37C9878CL;
static uint64_t *g_245 = (void*)0;
static uint32_t g_295 = 0x9B1BF553L;
static uint32_t * const *g_296 = (void*)0;



static uint32_t  func_1(void);
static struct S3  func_8(int32_t * p_9, int32_t * p_10);
static int32_t * func_11(struct S1  p_12, int32_t * p_13, int32_t  p_14, int32_t  p_15);
static int32_t * func_17(uint32_t  p_18, struct S1  p_19, struct S0  p_20, int32_t * const  p_21);
static struct S1  func_23(int64_t  p_24, int32_t  p_25, int32_t * p_26, struct S1  p_27, uint32_t  p_28);





/* The loop ends during its first pass, by the break in the else branch. What remains is the side
   effects of evaluating the loop's if condition, followed by one update each of g_47.f0 and g_3. */
static uint32_t  func_1(void)
{ 
    const uint64_t l_36 = 1UL;
    struct S1 l_300 = {0x94CD03F4EF0FF016LL,0x6821L,7UL};
    uint8_t l_301 = 251UL;
    uint8_t l_304 = 3UL;
    /* The statement before the final return ORs 0x6DBB into g_47.f0 through this pointer and uses
       the result as a shift count: 6 | 0x6DBB is 0x6DBF, or 28095. That is beyond the width of
       int, so the helper returns l_300.f1 unshifted and g_3 ends as 0x6821, or 26657. */
    int16_t *l_307 = &g_47.f0;
    int32_t *l_308 = &g_3;
    /* Null lasts only until the if condition below is evaluated, because func_23 is the innermost
       call there and restores &g_3 before func_11 and func_8 run. */
    g_2 = (void*)0;
    /* The step is done in 8 bits: -27 is taken as 229 and would become 230, not -26, then wrap
       past 255 to 0 and climb to 21. Replacing it with a plain increment would change the values
       seen by later passes. */
    for (g_3 = (-27); (g_3 != 21); g_3 = safe_add_func_uint8_t_u_u(g_3, 1))
    { 
        uint16_t l_22 = 0x97B0L;
        uint32_t *l_39 = &g_40;
        int8_t *l_41 = (void*)0;
        int8_t *l_42 = &g_43[1];
        /* Element 2 supplies arguments to the nested calls: its f2 of 1 reaches func_11 as p_14
           and its f1 of 0 as p_15. */
        struct S1 l_44[3] = {{4UL,0UL,1UL},{4UL,0UL,1UL},{4UL,0UL,1UL}};
        int i;
        /* Nesting fixes the call order: func_23, func_17, func_11, func_8. Within the first
           argument of func_23, the shift by -1 yields 0x5835, which is nonzero, so || stops there:
           g_43[1] becomes 1 and the assignment to g_40 on its right is skipped. After func_8
           returns, the comma operator drops its struct and takes **g_98, which is that same 1, and
           stores it back through g_99. The subtraction is then 1 - 1 = 0, so the else branch runs. */
        if ((safe_sub_func_int8_t_s_s(((*g_99) = (func_8(func_11(g_16, func_17(l_22, func_23(((0xF6L == (!((*l_42) = ((safe_lshift_func_int16_t_s_s(0x5835L, g_16.f0)) || ((safe_lshift_func_int8_t_s_u(0x43L, (safe_sub_func_uint32_t_u_u(l_36, ((((*l_39) = (safe_mod_func_uint64_t_u_u((((((g_16.f1 , (l_22 | l_22)) || g_16.f2) || 1UL) || g_16.f2) == g_16.f0), (-1L)))) <= l_22) , g_40))))) & g_16.f0))))) != g_16.f0), l_22, &g_3, l_44[2], l_44[2].f0), g_47, &g_3), l_44[2].f2, l_44[2].f1), &g_3) , (**g_98))), 1UL)))
        { 
            int32_t l_286 = 0x29F3894AL;
            uint16_t *l_292 = &l_22;
            uint64_t *l_297 = (void*)0;
            uint64_t *l_298 = (void*)0;
            uint64_t *l_299 = &g_16.f0;
            if (((func_23(g_236, (((*l_299) = (safe_rshift_func_int8_t_s_s((safe_lshift_func_uint8_t_u_u((g_16.f0 , 8UL), 6)), (safe_rshift_func_uint16_t_u_s(((safe_div_func_int8_t_s_s(((safe_unary_minus_func_uint32_t_u((g_187.f3 == l_286))) || ((safe_div_func_uint16_t_u_u((((safe_rshift_func_int8_t_s_u(((g_295 = ((0x1531C667L && g_200) , (+(--(*l_292))))) , ((void*)0 != g_296)), 0)) == l_286) , 2UL), l_36)) <= g_200)), 8L)) | 0x47L), l_44[2].f1))))) < l_44[2].f0), &g_3, l_300, l_301) , g_47.f0) != l_301))
            { 
                return g_200;
            }
            else
            { 
                int32_t *l_302[4] = {&g_70,&g_70,&g_70,&g_70};
                int i;
                g_70 |= l_44[2].f0;
                return g_43[1];
            }
        }
        else
        { 
            uint8_t l_303 = 1UL;
            /* l_303 is 1, so the loop is left here without running the step expression, and g_3 is
               still -27 at that point. */
            if (l_303)
                break;
            if (g_16.f0)
                continue;
            g_70 |= l_304;
        }
    }
    (*l_308) = (safe_rshift_func_int16_t_s_s(l_300.f1, ((*l_307) |= 0x6DBBL)));
    /* g_236 is not written on the path taken, so the result is its initial 0x37C9878C. main
       discards it. */
    return g_236;
}




/* Each call returns a copy of l_189 from the first pass of the g_56 loop. The lasting effect is
   that g_56 and g_16.f0 are both left at 0; neither pointer argument is read on the way. */
static struct S3  func_8(int32_t * p_9, int32_t * p_10)
{ 
    struct S2 l_85[3] = {{-8L,0xFE427CCDDECA68EBLL},{-8L,0xFE427CCDDECA68EBLL},{-8L,0xFE427CCDDECA68EBLL}};
    int32_t *l_87[2];
    struct S1 l_92[3] = {{0x3D3A0D674323298CLL,1UL,9UL},{0x3D3A0D674323298CLL,1UL,9UL},{0x3D3A0D674323298CLL,1UL,9UL}};
    int8_t ** const l_107[4] = {(void*)0,(void*)0,(void*)0,(void*)0};
    uint32_t *l_122 = &g_40;
    uint32_t **l_121 = &l_122;
    int16_t l_182 = 8L;
    uint16_t l_184 = 65535UL;
    struct S0 *l_210 = &g_47;
    int32_t l_211[4];
    int16_t *l_212 = &g_47.f0;
    const struct S3 l_215 = {0x60L,{-4L,1UL},0xF1L,0x5A30L};
    int64_t l_269 = 0x9ADD518CAC006015LL;
    uint8_t l_270 = 0UL;
    int i;
    for (i = 0; i < 2; i++)
        l_87[i] = &g_3;
    for (i = 0; i < 4; i++)
        l_211[i] = 0x19B726C3L;
    /* g_56 starts at 0, which differs from -28, so the body is entered on every call. The return
       at the end of the body then leaves the function before g_56 is stepped. */
    for (g_56 = 0; (g_56 != (-28)); g_56 = safe_sub_func_int32_t_s_s(g_56, 1))
    { 
        struct S0 l_93 = {-10L};
        int32_t l_97[4];
        int8_t **l_106 = &g_99;
        uint8_t l_120 = 0UL;
        /* Points at the local l_93, so the copy of g_47 made through it just before the return
           changes no global. */
        struct S0 *l_188 = &l_93;
        struct S3 l_189 = {1UL,{0x90C61538L,0x98E1D098C6651808LL},0x80L,0x1326L};
        int i;
        for (i = 0; i < 4; i++)
            l_97[i] = 0x9A6A910BL;
        /* The test is checked before the first pass, and 0 > 46 is false, so only the
           initialisation takes effect. It still matters: it replaces the all-ones value of g_16.f0
           with 0, and that 0 is what main hashes. */
        for (g_16.f0 = 0; (g_16.f0 > 46); g_16.f0 = safe_add_func_uint32_t_u_u(g_16.f0, 6))
        { 
            uint32_t *l_83 = (void*)0;
            int32_t l_94 = (-6L);
            struct S1 l_146 = {0x3DBDA42F3C5D46ADLL,9UL,18446744073709551613UL};
            struct S0 l_147 = {0x23BFL};
            struct S3 l_170 = {0UL,{-4L,0x9C1E9494419D3951LL},4L,0xD4CFL};
            for (g_16.f1 = 0; (g_16.f1 < 38); g_16.f1 = safe_add_func_uint8_t_u_u(g_16.f1, 7))
            { 
                uint32_t *l_86 = &g_40;
                uint64_t *l_91 = &g_16.f2;
                int8_t *l_95 = (void*)0;
                int8_t *l_96[2];
                uint16_t *l_104 = &l_92[0].f1;
                int32_t l_119 = (-1L);
                struct S0 l_142 = {-3L};
                uint32_t **l_148 = (void*)0;
                uint32_t **l_149 = &l_86;
                int32_t l_150 = 0xE7F92F19L;
                uint32_t ***l_151 = (void*)0;
                uint32_t ***l_152 = &l_149;
                int i;
                for (i = 0; i < 2; i++)
                    l_96[i] = &g_43[1];
                g_98 = ((safe_add_func_int8_t_s_s((l_97[3] = (safe_div_func_int64_t_s_s(((((void*)0 == l_83) != ((safe_unary_minus_func_uint8_t_u(0x3DL)) && (l_85[0] , ((*l_86) |= 0x31463D90L)))) || ((l_87[1] == (p_9 = func_17((safe_div_func_int64_t_s_s(1L, (safe_unary_minus_func_uint64_t_u(((*l_91) ^= g_3))))), l_92[0], l_93, l_83))) >= l_94)), g_3))), l_94)) , g_98);
                l_120 ^= ((safe_rshift_func_uint8_t_u_s((((0x52L <= (g_70 == (g_47.f0 <= (g_105 = ((*l_104) = l_94))))) , l_97[3]) , ((l_106 == l_107[0]) | (~(((safe_lshift_func_int8_t_s_s(((safe_sub_func_uint16_t_u_u(((((safe_rshift_func_uint16_t_u_u(l_94, 3)) , (safe_rshift_func_int8_t_s_u((0xD77AE26BL != l_119), 3))) <= l_97[3]) <= g_16.f0), l_94)) | 0UL), l_94)) , g_40) ^ 0UL)))), 3)) <= g_68);
                g_68 = (((l_121 = &l_86) == ((*l_152) = ((safe_lshift_func_int8_t_s_s(((safe_mul_func_int8_t_s_s(l_94, ((((safe_div_func_int8_t_s_s((l_150 &= ((0x3E8CBBEE733D09B3LL != ((safe_lshift_func_uint16_t_u_u((~(((*p_9) <= (0xE453FC6319732EC2LL | (((safe_mod_func_int64_t_s_s((safe_mul_func_uint8_t_u_u(((g_47 , (((((*l_149) = func_17((safe_div_func_uint32_t_u_u((safe_add_func_int8_t_s_s(((((safe_add_func_uint16_t_u_u((l_142 , (!l_94)), ((*l_104) |= (((safe_sub_func_int32_t_s_s((0x3CEEL != l_119), 7UL)) , g_43[1]) , l_94)))) ^ g_68) , l_120) ^ (*g_2)), l_94)), 0x3E1B125EL)), l_146, l_147, &g_68)) != &g_40) <= 0xC510L) , l_93.f0)) , l_97[3]), g_47.f0)), (-1L))) == g_68) >= l_147.f0))) >= l_142.f0)), l_97[3])) == 0xA0C00B44L)) & 0x1B20E94AL)), 0xCDL)) , 1L) > g_16.f2) & g_3))) == l_97[3]), l_97[2])) , &l_83))) && l_93.f0);
            }
            if ((*g_2))
            { 
                struct S2 *l_153 = &l_85[0];
                uint64_t *l_162[1];
                int32_t l_163[1];
                uint8_t *l_183 = &l_120;
                int i;
                for (i = 0; i < 1; i++)
                    l_162[i] = &l_92[0].f0;
                for (i = 0; i < 1; i++)
                    l_163[i] = 0xABCA9CE8L;
                (*l_153) = l_85[0];
                l_184 &= (((~((*l_183) = (safe_add_func_uint16_t_u_u(l_97[3], (safe_mul_func_uint8_t_u_u((((safe_unary_minus_func_int16_t_s(l_93.f0)) == ((safe_add_func_uint64_t_u_u((l_163[0] = 8UL), ((safe_mul_func_uint8_t_u_u(0x33L, (safe_mod_func_uint32_t_u_u(((*l_122)--), ((l_170 , l_170) , ((safe_lshift_func_int16_t_s_s((((g_16.f2++) , g_3) == (safe_sub_func_uint32_t_u_u((safe_mul_func_int8_t_s_s((safe_add_func_int32_t_s_s((safe_unary_minus_func_uint32_t_u(l_182)), ((0x4EC94717L > g_68) , g_47.f0))), (*g_99))), 0x138454CAL))), 2)) , g_16.f2)))))) ^ g_43[1]))) && l_170.f3)) <= (*g_2)), g_70)))))) <= (-6L)) ^ l_97[3]);
            }
            else
            { 
                int32_t **l_186 = &g_2;
                int32_t ***l_185 = &l_186;
                (*l_185) = &g_2;
                return g_187;
            }
            for (l_170.f3 = 0; l_170.f3 < 2; l_170.f3 += 1)
            {
                l_87[l_170.f3] = &l_97[3];
            }
        }
        (*l_188) = g_47;
        /* Returned by value, so the local's lifetime ending here is harmless to the caller. */
        return l_189;
    }
    if ((safe_mul_func_uint16_t_u_u(((safe_mul_func_uint16_t_u_u(g_70, ((((safe_add_func_uint8_t_u_u(g_187.f0, (safe_sub_func_uint8_t_u_u((safe_div_func_int64_t_s_s((g_187.f0 <= g_200), (safe_lshift_func_int16_t_s_s(((safe_lshift_func_int8_t_s_u((((*l_212) = ((safe_div_func_int16_t_s_s((((*g_99) && ((**g_98) != ((((((safe_add_func_int64_t_s_s(((g_209 | g_56) <= (l_210 == &g_47)), g_209)) || g_40) | (**g_98)) || (*g_99)) == l_211[0]) != (**g_98)))) ^ 0x56DCA7D6L), g_43[1])) > g_105)) ^ g_3), g_209)) & g_187.f3), 2)))), (*g_99))))) , 1UL) && g_105) != g_3))) >= 0L), 0x9C9FL)))
    { 
        int32_t l_223 = 0xDD47E45AL;
        int32_t **l_248 = &l_87[1];
        /* The starting value 0 does not equal -16, so this loop sets l_182 to 0 and skips its
           body. */
        for (l_182 = 0; (l_182 == (-16)); l_182--)
        { 
            struct S2 **l_217 = &g_216;
            int32_t l_218 = 0x64E57383L;
            int32_t **l_227 = &g_2;
            int32_t l_234 = 0x79C46A1AL;
            int32_t l_235[1];
            int i;
            for (i = 0; i < 1; i++)
                l_235[i] = 0x2737E1BAL;
            (*l_217) = (l_215 , g_216);
            g_105 ^= l_218;
            g_70 &= ((safe_div_func_uint8_t_u_u((safe_sub_func_uint8_t_u_u((((l_223 == 8UL) == ((l_218 = 1L) ^ (safe_rshift_func_int16_t_s_s(((safe_unary_minus_func_uint32_t_u(g_187.f3)) | g_43[1]), 10)))) == (l_227 == (void*)0)), (safe_mul_func_uint8_t_u_u(1UL, (!(g_43[1] > g_200)))))), 1L)) || g_187.f1.f1);
            for (g_187.f2 = 0; (g_187.f2 <= 2); g_187.f2 += 1)
            { 
                struct S2 *l_232 = &g_187.f1;
                struct S2 **l_231[3];
                const int32_t l_243 = 0xBCB22D99L;
                uint32_t **l_244 = (void*)0;
                uint64_t **l_246 = &g_245;
                int32_t l_247 = (-1L);
                int i;
                for (i = 0; i < 3; i++)
                    l_231[i] = &l_232;
                g_233 = ((*l_217) = g_216);
                /* Placed ahead of the continue, so the decrement happens once per pass whatever
                   *p_10 holds. */
                g_236--;
                if ((*p_10))
                    continue;
                l_247 ^= ((((**g_98) >= (safe_lshift_func_uint16_t_u_u(0x0706L, (4L > (((l_243 != ((void*)0 != l_244)) & (g_187 , (((*l_210) , ((*l_246) = g_245)) != (void*)0))) != g_47.f0))))) || 255UL) == 0x1BB3L);
            }
        }
        if (g_200)
            goto lbl_249;
lbl_249:
        (*l_248) = (g_2 = &l_211[0]);
        for (g_16.f2 = 0; (g_16.f2 < 59); g_16.f2 = safe_add_func_int8_t_s_s(g_16.f2, 3))
        { 
            struct S3 l_252 = {0UL,{0x925AE960L,1UL},1L,0L};
            (*g_2) = (-1L);
            return l_252;
        }
        g_68 |= (safe_add_func_int16_t_s_s((!(safe_unary_minus_func_int8_t_s(((*g_99) = (g_209 && (**l_248)))))), (safe_div_func_uint64_t_u_u((safe_lshift_func_int16_t_s_u(g_16.f2, (g_16 , (safe_rshift_func_uint16_t_u_s((g_16.f1 = ((safe_rshift_func_int16_t_s_s((((safe_add_func_uint8_t_u_u((((**l_248) > (g_187.f2 = 0x52L)) <= ((((**l_248) , (safe_div_func_uint64_t_u_u(g_200, (-1L)))) || (**l_248)) == 1UL)), 0xE7L)) , g_236) , (-10L)), g_236)) != l_269)), 11))))), g_70))));
    }
    else
    { 
        int32_t *l_273 = &g_68;
        l_270++;
        l_87[0] = l_273;
    }
    /* 0 >= 16 is false at once, leaving the store of 0 into g_47.f0 as the loop's one effect. */
    for (g_47.f0 = 0; (g_47.f0 >= 16); g_47.f0++)
    { 
        int8_t l_276 = 0x43L;
        l_276 ^= 0x40FA6E5DL;
    }
    return l_215;
}




/* Returns &g_3 whatever it is given; p_13 and p_15 are not read. Its real work is the XOR of a 0
   or 1 condition into g_68, followed by the XOR of g_68 into g_70. */
static int32_t * func_11(struct S1  p_12, int32_t * p_13, int32_t  p_14, int32_t  p_15)
{ 
    /* g_2 is pointed at g_3 through this before the long expression, which dereferences g_2 both
       directly and as **l_49. Moving that assignment later would risk reading through a null
       pointer. */
    int32_t **l_49 = &g_2;
    /* Added to p_14 and shifted right by 6 to give g_56. With p_14 at 1, 10 >> 6 is 0, so the
       following && stops: g_43[0] becomes 0 and the store to g_16.f2 in the right operand is
       skipped. */
    int64_t l_54 = 9L;
    int64_t *l_55[4];
    struct S3 l_61 = {0x70L,{-1L,0xB7D07A12536DE7EBLL},1L,0x4083L};
    uint32_t *l_63 = &g_40;
    uint32_t **l_62 = &l_63;
    uint64_t *l_64 = &g_16.f2;
    int8_t *l_65 = (void*)0;
    int8_t *l_66[2];
    int32_t *l_67 = &g_68;
    /* The update through this pointer must follow the one through l_67, since it uses the new
       g_68. In the call from func_1 the condition is 0, so g_68 stays 1 and g_70 goes from -1 to
       -1 ^ 1 = -2. */
    int32_t *l_69 = &g_70;
    int i;
    for (i = 0; i < 4; i++)
        l_55[i] = (void*)0;
    for (i = 0; i < 2; i++)
        l_66[i] = (void*)0;
    (*l_49) = &g_3;
    (*l_67) ^= ((65529UL == p_12.f1) || (0x6D67L && ((g_43[0] = ((g_56 = (safe_rshift_func_uint8_t_u_u((safe_add_func_uint16_t_u_u(l_54, p_14)), 6))) && ((**l_49) == (safe_add_func_uint32_t_u_u(0x6251CA2AL, ((safe_div_func_uint64_t_u_u(((*l_64) = (((((l_61 , ((*l_62) = &g_40)) != &g_40) > (**l_49)) < (-4L)) >= g_16.f2)), 0x9DD5AE909801C16BLL)) ^ (*g_2))))))) & (**l_49))));
    (*l_69) ^= (*l_67);
    return &g_3;
}




/* Ignores its arguments and changes no global. Calling it still matters, because evaluating the
   argument for p_19 is what runs func_23. */
static int32_t * func_17(uint32_t  p_18, struct S1  p_19, struct S0  p_20, int32_t * const  p_21)
{ 
    int32_t *l_48 = &g_3;
    /* g_3 has static storage, so the pointer stays valid after the return. */
    return l_48;
}




/* The parameters are not read. The call leaves g_2 pointing at g_3 and hands back a copy of a
   constant local struct. */
static struct S1  func_23(int64_t  p_24, int32_t  p_25, int32_t * p_26, struct S1  p_27, uint32_t  p_28)
{ 
    int32_t **l_45 = &g_2;
    struct S1 l_46[2] = {{0xDD68647D02C9AA6FLL,0x7610L,0xF61CA7276463A473LL},{0xDD68647D02C9AA6FLL,0x7610L,0xF61CA7276463A473LL}};
    int i;
    (*l_45) = &g_3;
    return l_46[1];
}





/* Pointers are left out of the checksum, since their addresses can differ between builds and runs.
   Structs are hashed field by field, so padding bytes do not enter it either. */
int main (void)
{
    int i;
    /* Stays 0, which keeps the per-variable trace output off; a nonzero value would make the
       hashing calls print the running checksum as well. */
    int print_hash_value = 0;
    platform_main_begin();
    /* Must come before the first transparent_crc call, which looks bytes up in this table. */
    crc32_gentab();
    /* The return value is dropped; the outcome is observed through the globals. */
    func_1();
    /* The CRC accumulates from call to call, so adding, removing or reordering any of these calls
       changes the final number even when every variable is the same. */
    transparent_crc(g_3, "g_3", print_hash_value);
    transparent_crc(g_16.f0, "g_16.f0", print_hash_value);
    transparent_crc(g_16.f1, "g_16.f1", print_hash_value);
    transparent_crc(g_16.f2, "g_16.f2", print_hash_value);
    transparent_crc(g_40, "g_40", print_hash_value);
    /* The bound must match the length of g_43. After func_1 the two elements are 0 and 1. */
    for (i = 0; i < 2; i++)
    {
        transparent_crc(g_43[i], "g_43[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_47.f0, "g_47.f0", print_hash_value);
    transparent_crc(g_56, "g_56", print_hash_value);
    transparent_crc(g_68, "g_68", print_hash_value);
    /* The value is widened to 64 bits with its sign before hashing, so -2 goes in as
       0xFFFFFFFFFFFFFFFE. */
    transparent_crc(g_70, "g_70", print_hash_value);
    transparent_crc(g_105, "g_105", print_hash_value);
    transparent_crc(g_187.f0, "g_187.f0", print_hash_value);
    transparent_crc(g_187.f1.f0, "g_187.f1.f0", print_hash_value);
    transparent_crc(g_187.f1.f1, "g_187.f1.f1", print_hash_value);
    transparent_crc(g_187.f2, "g_187.f2", print_hash_value);
    transparent_crc(g_187.f3, "g_187.f3", print_hash_value);
    transparent_crc(g_200, "g_200", print_hash_value);
    transparent_crc(g_209, "g_209", print_hash_value);
    transparent_crc(g_236, "g_236", print_hash_value);
    transparent_crc(g_295, "g_295", print_hash_value);
    /* The XOR is the usual final inversion of CRC-32, applied once after the last value has been
       added. */
    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);
    return 0;
}

/************************ statistics *************************
XXX max struct depth: 2
breakdown:
   depth: 0, occurrence: 47
   depth: 1, occurrence: 11
   depth: 2, occurrence: 6
XXX total union variables: 0

XXX max expression depth: 47
breakdown:
   depth: 1, occurrence: 58
   depth: 2, occurrence: 11
   depth: 3, occurrence: 1
   depth: 14, occurrence: 2
   depth: 20, occurrence: 1
   depth: 21, occurrence: 2
   depth: 23, occurrence: 1
   depth: 27, occurrence: 1
   depth: 29, occurrence: 1
   depth: 30, occurrence: 1
   depth: 37, occurrence: 1
   depth: 47, occurrence: 1

XXX total number of pointers: 64

XXX times a variable address is taken: 63
XXX times a pointer is dereferenced on RHS: 24
breakdown:
   depth: 1, occurrence: 12
   depth: 2, occurrence: 12
XXX times a pointer is dereferenced on LHS: 31
breakdown:
   depth: 1, occurrence: 31
XXX times a pointer is compared with null: 4
XXX times a pointer is compared with address of another variable: 1
XXX times a pointer is compared with another pointer: 1
XXX times a pointer is qualified to be dereferenced: 276

XXX max dereference level: 2
breakdown:
   level: 0, occurrence: 0
   level: 1, occurrence: 214
   level: 2, occurrence: 39
XXX number of pointers point to pointers: 20
XXX number of pointers point to scalars: 38
XXX number of pointers point to structs: 6
XXX percent of pointers has null in alias set: 25
XXX average alias set size: 1.2

XXX times a non-volatile is read: 232
XXX times a non-volatile is write: 100
XXX times a volatile is read: 0
XXX    times read thru a pointer: 0
XXX times a volatile is write: 0
XXX    times written thru a pointer: 0
XXX times a volatile is available for access: 0
XXX percentage of non-volatile access: 100

XXX forward jumps: 1
XXX backward jumps: 0

XXX stmts: 54
XXX max block depth: 3
breakdown:
   depth: 0, occurrence: 15
   depth: 1, occurrence: 12
   depth: 2, occurrence: 13
   depth: 3, occurrence: 14

XXX percentage a fresh-made variable is used: 21.1
XXX percentage an existing variable is used: 78.9
********************* end of statistics **********************/

