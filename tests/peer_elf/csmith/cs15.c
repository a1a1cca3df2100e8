/*
 * This is a RANDOMLY GENERATED PROGRAM.
 *
 * Generator: csmith 2.3.0
 * Git version: 30dccd7
 * Options:   --seed 15 --no-argc --max-funcs 5 --max-block-depth 3 --max-array-dim 1 --max-array-len-per-dim 4 --max-struct-fields 4 --no-bitfields --no-volatiles --quiet -o cs15.c
 * Seed:      15
 */

#include "csmith.h"


/* Runs a fixed chain of arithmetic over file-level variables, then folds their final values into
   one CRC, so a run can be judged by comparing a single number. main calls func_1 once, and func_1
   nests the other calls so that func_20 finishes first and its pointer feeds func_15, then
   func_10, then func_2. Results travel mostly through the shared g_ variables, which the functions
   often change through local pointers. Changing an initial value, an operator or the order of the
   hashing calls can therefore change the checksum. */
static long __undefined;


/* The members overlap, so a store to f0 also changes what f1, f2 and f3 read: -4 in f0 reads as
   4294967292 through f1. The const on f2 makes a whole union unassignable after initialisation,
   which is why updates go through single members. */
union U0 {
   int32_t  f0;
   uint32_t  f1;
   const int32_t  f2;
   uint8_t  f3;
   int8_t * f4;
};


static uint16_t g_7 = 0xFCF0L;
/* 0xFE in a signed byte is -2. When func_1 passes it to the unsigned 32-bit p_5 of func_2 it
   becomes 4294967294. */
static int8_t g_9 = 0xFEL;
static int32_t g_27[1] = {0xF368A901L};
static int32_t g_32 = (-10L);
/* Starts at g_32, not at g_27[0]. func_1 compares this pointer with l_26[0], and the mismatch
   contributes to the p_22 value handed to func_20. */
static int32_t *g_31 = &g_32;
static int32_t g_35[3] = {1L,1L,1L};
static uint32_t g_37 = 8UL;
static union U0 g_63 = {-4L};
static uint16_t g_66 = 0x890AL;
static int16_t g_70 = 0L;
static uint16_t g_72 = 0x73C0L;
static int64_t g_117[3] = {0x391DAA6E977603CCLL,0x391DAA6E977603CCLL,0x391DAA6E977603CCLL};
static uint8_t g_121 = 0UL;
static uint32_t g_135[1] = {4294967295UL};
static int32_t g_156 = (-2L);
static uint64_t g_190 = 5UL;
static int16_t g_192 = 0xD9FCL;
static union U0 g_251[1] = {{0x22EE4FF9L}};
static int32_t *g_285 = &g_156;
/* The const covers the middle level: g_285 cannot be repointed through g_284, but the integer that
   g_285 points to can still be reached as **g_284. */
static int32_t * const *g_284 = &g_285;
static int8_t g_321[3] = {(-1L),(-1L),(-1L)};
static union U0 **g_372 = (void*)0;
static int64_t g_401 = 0L;
static int32_t *g_406 = &g_63.f0;



static int8_t  func_1(void);
static int64_t  func_2(int16_t  p_3, int8_t * p_4, uint32_t  p_5, int8_t * p_6);
static int8_t * func_10(int8_t * p_11, int32_t  p_12, uint32_t  p_13, int8_t * p_14);
static int8_t * func_15(int8_t * p_16, int32_t  p_17, uint32_t  p_18, int8_t * p_19);
static int8_t * func_20(int32_t  p_21, int64_t  p_22, union U0  p_23, const int8_t * const  p_24, union U0  p_25);





/* Evaluates the whole call chain inside one if condition, then picks the return value. The chain
   matters for its side effects on the globals, since main discards the result. */
static int8_t  func_1(void)
{ 
    int8_t *l_8[2];
    int32_t *l_26[3];
    int32_t l_30[4];
    union U0 l_33 = {1L};
    int8_t **l_171 = (void*)0;
    int8_t *l_173 = (void*)0;
    int8_t **l_172 = &l_173;
    int i;
    for (i = 0; i < 2; i++)
        l_8[i] = &g_9;
    for (i = 0; i < 3; i++)
        l_26[i] = &g_27[0];
    for (i = 0; i < 4; i++)
        l_30[i] = 0x03CA955AL;
    /* The innermost call gets p_21 = 0x70012AF0, also stored in g_27[0]. For p_22, the pointer
       test gives 0, and 1 >= g_32 is also 0 because -10 converts to 4294967286; 0 == 0 yields 1,
       and the safe shift returns its left operand unchanged for an oversized count such as 0xFCF0.
       The outer comparison is then 0x890B from func_2 against 0xFCF0, so the else branch is taken. */
    if ((func_2(g_7, l_8[1], g_9, func_10(func_15(((*l_172) = func_20((g_27[0] = 0x70012AF0L), (safe_rshift_func_uint16_t_u_u((((l_30[3] , g_31) == l_26[0]) == (((l_33 , l_33) , l_33.f1) >= g_32)), g_7)), l_33, l_8[1], l_33)), g_63.f0, l_33.f3, &g_9), l_33.f0, l_33.f0, &g_9)) == g_7))
    { 
        int32_t **l_404 = &g_285;
        int32_t **l_405 = (void*)0;
        int32_t *l_407 = &l_30[3];
        int32_t *l_408 = &l_30[3];
        int32_t *l_409[2];
        uint8_t l_410 = 0xB8L;
        int i;
        for (i = 0; i < 2; i++)
            l_409[i] = &l_30[3];
        /* l_404 holds the address of g_285, so this one statement points both g_285 and g_406 at
           g_35[2]. */
        g_406 = ((*l_404) = &g_35[2]);
        l_410--;
    }
    else
    { 
        /* The unsigned byte is converted to int8_t on return. With 0x22EE4FF9 in the union, a
           little-endian target reads 0xF9, which comes back as -7. */
        return g_251[0].f3;
    }
    return l_30[3];
}




/* Sets the final values of g_121, g_32, g_192, g_190 and g_401 and returns g_66. In the call from
   func_1, p_3 is 0xFCF0 narrowed to -784, p_5 is 4294967294 and p_6 points at g_9. */
static int64_t  func_2(int16_t  p_3, int8_t * p_4, uint32_t  p_5, int8_t * p_6)
{ 
    uint32_t l_332 = 0xCB9F9324L;
    int32_t l_357[3];
    uint16_t l_358 = 6UL;
    union U0 *l_370 = &g_63;
    union U0 **l_369 = &l_370;
    /* Three levels lead to g_63: l_371 to l_369 to l_370 to the union. The ***l_371 read further
       down depends on each link being non-null. */
    union U0 ***l_371 = &l_369;
    uint64_t *l_379 = &g_190;
    int32_t l_380 = 1L;
    union U0 *** const l_387 = &g_372;
    int32_t **l_402[1];
    int32_t *l_403[2];
    int i;
    for (i = 0; i < 3; i++)
        l_357[i] = 3L;
    for (i = 0; i < 1; i++)
        l_402[i] = &g_31;
    for (i = 0; i < 2; i++)
        l_403[i] = &g_35[1];
    /* The counter is a hashed global, so its exit value matters: the loop leaves g_121 at 54,
       which the expression after the loop also reads. */
    for (g_121 = 0; (g_121 <= 53); ++g_121)
    { 
        int32_t *l_327 = &g_251[0].f0;
        int32_t l_356[2];
        int i;
        for (i = 0; i < 2; i++)
            l_356[i] = 0x7BF9E3F9L;
        /* The start value 25 already fails the test against -13, so the body is skipped and the
           loop's effect is to set g_32 to 25 on each outer pass. */
        for (g_32 = 25; (g_32 < (-13)); g_32 = safe_sub_func_int64_t_s_s(g_32, 1))
        { 
            int32_t **l_328 = &g_285;
            int32_t *l_329 = &g_251[0].f0;
            (*l_328) = (p_5 , l_327);
            /* Clears g_285 through l_328 as well as the local l_329, so g_285 would need a new
               target before being dereferenced again. */
            l_329 = ((*l_328) = (void*)0);
        }
        /* 20 <= -5 is false at once, so g_192 is simply set to 20. The stores in the body to g_31,
           g_117[1], g_72, g_135[0] and g_35[0] do not take place. */
        for (g_192 = 20; (g_192 <= (-5)); g_192--)
        { 
            int64_t *l_333 = &g_117[1];
            union U0 *l_345 = &g_251[0];
            int32_t **l_346[2];
            /* l_347 aliases the counter of the enclosing loop; a store through it would alter the
               number of passes, whereas the body merely compares it with null. */
            int16_t *l_347 = &g_192;
            uint16_t *l_348 = &g_72;
            int32_t l_349 = 1L;
            uint32_t *l_350 = &g_135[0];
            int32_t *l_351 = &g_35[0];
            int32_t *l_352 = &g_35[1];
            int32_t *l_353 = &g_35[0];
            int32_t *l_354 = &g_251[0].f0;
            int32_t *l_355[3];
            int i;
            for (i = 0; i < 2; i++)
                l_346[i] = &g_31;
            for (i = 0; i < 3; i++)
                l_355[i] = &g_251[0].f0;
            (*l_351) |= (((*l_333) = l_332) > (safe_div_func_uint16_t_u_u(((safe_unary_minus_func_uint64_t_u(p_5)) != (p_5 & ((*l_350) |= (safe_add_func_uint8_t_u_u((((safe_div_func_int8_t_s_s(((((((*l_348) |= ((((((safe_lshift_func_int16_t_s_s(p_5, 10)) && (((g_63.f3 && (((void*)0 != l_345) <= (&g_32 != (g_31 = &g_27[0])))) , l_347) != (void*)0)) && 7UL) >= p_5) & (*l_327)) || p_5)) != g_321[0]) < (*l_327)) | (*l_327)) < l_349), g_7)) & p_5) & l_332), p_3))))), p_3)));
            /* Counts passes of the g_192 loop. With none made, l_358 keeps its initial 6 for the
               steps below. */
            l_358++;
        }
    }
    /* Copies the pass count, 6, into the element that guards the && in the next expression; a zero
       there would cut off its right side, including the store through l_371. */
    l_357[1] = l_358;
    /* A remainder by 1 is 0, so the && chain and the product are 0, and 0 != 6 stores 1 in g_190.
       The comma operator then drops the division and modulo results and yields p_5, so l_380
       becomes 1 | 0xFFFFFFFE, which is -1. */
    l_380 |= ((safe_mod_func_uint16_t_u_u((safe_div_func_int8_t_s_s((((*l_379) = ((safe_mul_func_uint8_t_u_u(((l_357[1] && (safe_mod_func_int32_t_s_s((((65534UL | ((((*l_371) = l_369) != g_372) || (safe_mul_func_int16_t_s_s((-8L), 0L)))) , ((safe_rshift_func_uint8_t_u_u(((safe_rshift_func_int16_t_s_s(g_251[0].f3, (&l_332 != (p_3 , &l_332)))) || l_332), g_35[1])) != l_332)) >= 0xDBA5L), 1L))) && 18446744073709551615UL), 0x86L)) != l_358)) > p_5), p_5)), l_357[2])) , p_5);
    /* The comma makes g_190 take g_27[0], 0x70012AF0, replacing the 1 stored above. Comparing it
       with l_380 converts -1 to the largest unsigned 64-bit value, so g_401 becomes 1. The last
       comparison sets l_402[0] against itself and gives 0, so the |= leaves g_251[0].f0 as it was. */
    g_251[0].f0 |= ((((g_401 = (((*l_379) = ((safe_unary_minus_func_uint64_t_u((((safe_sub_func_uint16_t_u_u(p_3, (((safe_lshift_func_uint16_t_u_u((l_380 > (+p_5)), 12)) , l_387) != (void*)0))) >= (+(((safe_add_func_int32_t_s_s((((safe_add_func_uint64_t_u_u(0x3F3D901C86657033LL, ((***l_371) , (((safe_lshift_func_int16_t_s_s(((safe_add_func_uint16_t_u_u(((safe_lshift_func_uint16_t_u_u(((safe_sub_func_uint32_t_u_u((l_332 & g_135[0]), 0x95880F04L)) , l_357[2]), 14)) | l_357[2]), 0L)) | g_121), 15)) >= (-4L)) == p_5)))) ^ 0x17L) , 0xA5C7AFD3L), 0x78EE6476L)) <= p_5) <= (*p_6)))) && l_332))) , g_27[0])) < l_380)) >= 0x1BE3DCF11F39B6BELL) , l_402[0]) != l_402[0]);
    /* g_66 was raised to 0x890B by func_20, so the result is 35083, widened from unsigned and
       therefore not negative. */
    return g_66;
}




/* Returns the address of g_9 whatever it is given. That shields func_2, which dereferences its
   p_6, from the null pointer func_15 can return. */
static int8_t * func_10(int8_t * p_11, int32_t  p_12, uint32_t  p_13, int8_t * p_14)
{ 
    return &g_9;
}




/* In the call from func_1 the effect is to reset g_32 to 0 and return null. p_16 may be null
   because the code takes only its own address, but p_19 is dereferenced in several expressions and
   must point at a readable byte. */
static int8_t * func_15(int8_t * p_16, int32_t  p_17, uint32_t  p_18, int8_t * p_19)
{ 
    uint64_t l_191 = 18446744073709551615UL;
    int32_t l_193 = (-1L);
    int32_t *l_201 = &l_193;
    int32_t **l_200 = &l_201;
    int32_t **l_206 = &g_31;
    int16_t *l_213[1];
    union U0 * const l_221 = &g_63;
    int8_t *l_225 = (void*)0;
    union U0 *l_248 = &g_63;
    int32_t l_275 = 0x2631F386L;
    int i;
    for (i = 0; i < 1; i++)
        l_213[i] = &g_192;
    /* Since 0 <= -13 is false, the body is skipped, so g_63, g_72, g_156 and g_321 keep the values
       they had on entry. */
    for (g_32 = 0; (g_32 <= (-13)); g_32--)
    { 
        uint16_t *l_181 = (void*)0;
        int32_t l_216 = 0L;
        union U0 l_234 = {0x8D6F10EBL};
        union U0 *l_250[4] = {&g_251[0],&g_251[0],&g_251[0],&g_251[0]};
        int32_t **l_302 = (void*)0;
        int i;
        /* Uses the global g_72 as the counter, so completing this loop would discard its earlier
           value and leave 42. */
        for (g_72 = 0; (g_72 <= 41); ++g_72)
        { 
            uint8_t *l_178[1];
            int32_t *l_184 = &g_156;
            int32_t ***l_207 = (void*)0;
            int32_t ***l_208 = (void*)0;
            int32_t ***l_209 = &l_206;
            uint32_t *l_212 = &g_135[0];
            int i;
            for (i = 0; i < 1; i++)
                l_178[i] = &g_63.f3;
            /* Short-circuiting decides which stores happen: the nonzero constant before ||
               suppresses the write of p_18 through l_184, and a nonzero p_17 suppresses the
               updates of l_191 and g_190. The g_192 store and the increment of g_63.f3 are
               unconditional, and g_35[1] receives 0 or 1. */
            g_35[1] = ((g_63.f3++) >= (((&g_72 != l_181) , ((safe_add_func_uint16_t_u_u(g_121, (0xFFDE1011L || ((g_135[0] <= 0x912DA420BE38E84DLL) , ((*l_184) = p_18))))) >= (safe_sub_func_int16_t_s_s((((((g_192 = (((!p_17) && (safe_lshift_func_uint8_t_u_u((l_191 &= (g_190 &= ((p_18 != g_27[0]) && 0xC3L))), 0))) | 0xD8DAA76CL)) || 18446744073709551610UL) , g_66) , 0x7326L) < p_17), l_193)))) ^ 4UL));
            (*l_184) = (safe_mod_func_uint32_t_u_u(((*l_212) = ((safe_rshift_func_int8_t_s_u(0x66L, 4)) & (((safe_lshift_func_uint16_t_u_u((l_184 == &l_193), 14)) , l_200) == ((safe_add_func_int8_t_s_s(g_37, (safe_mod_func_int8_t_s_s(((&g_31 != ((*l_209) = l_206)) > 0xFA16B15256D7E5A2LL), (safe_sub_func_uint8_t_u_u((g_70 , 0x75L), 0x9DL)))))) , &l_201)))), p_17));
            (*l_184) ^= ((void*)0 == l_213[0]);
        }
        /* Both arms of the inner if return, so a nonzero p_18 ends the function during the first
           outer pass, with either null or p_19. */
        if (p_18)
        { 
            int32_t **l_219 = &g_31;
            int32_t ***l_220 = &l_219;
            if ((g_192 || (safe_rshift_func_int8_t_s_u(0x68L, (l_216 > ((l_213[0] == (void*)0) , (p_18 <= ((l_216 == (((safe_div_func_uint32_t_u_u(((l_206 == ((*l_220) = l_219)) , p_18), 0xEB4280C2L)) , (*p_19)) | 0xD9L)) , p_17))))))))
            { 
                union U0 **l_222 = (void*)0;
                union U0 *l_224 = (void*)0;
                union U0 **l_223 = &l_224;
                (*l_223) = l_221;
                return l_225;
            }
            else
            { 
                return p_19;
            }
        }
        else
        { 
            uint64_t l_247 = 0UL;
            union U0 **l_249 = (void*)0;
            uint16_t *l_254[4] = {&g_66,&g_66,&g_66,&g_66};
            int32_t l_255 = 0xE22557A7L;
            union U0 *l_258 = (void*)0;
            uint8_t *l_259 = (void*)0;
            uint8_t *l_260[4];
            uint32_t l_261 = 0UL;
            int8_t *l_262 = (void*)0;
            uint32_t l_322 = 1UL;
            int i;
            for (i = 0; i < 4; i++)
                l_260[i] = &g_251[0].f3;
            l_255 = (safe_mul_func_int16_t_s_s(((((((safe_rshift_func_int8_t_s_s((((((p_18 , (l_234.f0 = (safe_div_func_int32_t_s_s(((*l_201) = (safe_mod_func_uint16_t_u_u((g_72 = (l_234 , (safe_rshift_func_uint8_t_u_u((l_261 = (safe_sub_func_uint8_t_u_u(p_17, (((safe_add_func_uint32_t_u_u((safe_mod_func_int16_t_s_s((safe_lshift_func_int16_t_s_s(((*l_201) >= (safe_add_func_int8_t_s_s((l_247 = g_135[0]), g_72))), ((l_250[2] = l_248) == (((*p_19) == (safe_lshift_func_uint16_t_u_u((++g_66), 0))) , l_258)))), 65535UL)), 4294967295UL)) || p_17) | (**l_200))))), 6)))), g_251[0].f3))), 0xEDF9C838L)))) | (*p_19)) != l_216) != l_255) <= g_35[1]), 3)) <= 0UL) | 0x0F172A51L) | 7L) != 0x8B54CC1A9858F36BLL) | 18446744073709551608UL), 65531UL));
            if ((safe_lshift_func_uint16_t_u_s((4294967292UL >= ((((**l_200) &= (safe_lshift_func_int16_t_s_s((safe_div_func_uint32_t_u_u(((void*)0 == &l_255), 0xAF899989L)), p_17))) > 65535UL) < (safe_mul_func_uint16_t_u_u((0xE75671FD3FFD6252LL | (safe_div_func_uint16_t_u_u(g_190, (safe_add_func_uint8_t_u_u((l_234.f0 = p_17), p_18))))), g_117[2])))), p_18)))
            { 
                uint16_t l_282 = 1UL;
                int32_t l_283 = 0x7C62FE86L;
                (**l_200) = (((((((l_275 == ((((&g_27[0] == &p_17) , 0x4DB81D23L) , (safe_unary_minus_func_int64_t_s((g_251[0].f0 , ((safe_sub_func_int64_t_s_s(p_18, ((safe_add_func_uint16_t_u_u((safe_unary_minus_func_uint32_t_u(p_17)), 1L)) & (l_282 = (g_251[0].f1 ^ g_70))))) , (*l_201)))))) , (*p_19))) | (*p_19)) , g_32) != l_283) == l_216) && l_234.f0) != p_18);
            }
            else
            { 
                return &g_9;
            }
            /* The parameter doubles as the counter, running 3, 2, 1, 0 and ending at -1; a
               following outer pass would see -1 rather than the caller's argument. */
            for (p_17 = 3; (p_17 >= 0); p_17 -= 1)
            { 
                uint64_t *l_291 = &l_247;
                int32_t l_294 = (-6L);
                uint64_t **l_299 = &l_291;
                uint64_t *l_300 = (void*)0;
                uint64_t *l_301 = &l_191;
                int16_t l_308 = 0xA2A5L;
                const int32_t *l_316 = &g_251[0].f2;
                const int32_t **l_315[3];
                const int32_t ***l_317 = &l_315[0];
                int8_t *l_318 = (void*)0;
                int8_t *l_319 = (void*)0;
                /* Gives the loop its path to g_321, which main hashes; a store through l_320
                   changes element 0 and leaves the other two alone. */
                int8_t *l_320 = &g_321[0];
                int i;
                for (i = 0; i < 3; i++)
                    l_315[i] = &l_316;
                (*g_285) = (g_284 != ((safe_mod_func_int8_t_s_s((0x79L & (safe_unary_minus_func_uint8_t_u((((((((((((*l_291) &= (l_234.f0 = (safe_mul_func_uint16_t_u_u(0x9FA8L, l_261)))) , ((*l_201) = (((((((*l_301) = (g_35[0] , (safe_lshift_func_uint16_t_u_s(l_294, ((**g_284) >= ((safe_add_func_uint8_t_u_u((((*l_299) = l_291) == (void*)0), p_18)) >= g_251[0].f1)))))) & g_192) >= (**l_200)) , g_117[2]) < 9L) != 3UL))) && (-1L)) < p_17) , (void*)0) == (void*)0) || l_294) || (*p_19)) & l_261) & p_17)))), g_135[0])) , l_302));
                (*g_285) &= ((**l_200) == ((+(((safe_lshift_func_int8_t_s_s(((safe_sub_func_int32_t_s_s(l_308, ((l_255 &= ((((**l_200) > ((safe_sub_func_int32_t_s_s(((void*)0 == &p_16), (l_294 > (safe_lshift_func_uint16_t_u_s((safe_mul_func_int8_t_s_s(((*l_320) = (p_18 , (((*l_317) = l_315[0]) != &g_31))), p_18)), p_18))))) ^ l_261)) == 1L) | l_247)) != g_27[0]))) < p_17), g_9)) && l_322) , l_308)) != l_294));
            }
        }
    }
    /* l_225 is still null here. func_1 passes it straight to func_10, which does not look at it. */
    return l_225;
}




/* Runs first in the chain, so its changes to g_37, g_66, g_72 and g_35[1] are what the later calls
   see. p_23 and p_25 are copies, so writes to them do not reach l_33 in func_1. */
static int8_t * func_20(int32_t  p_21, int64_t  p_22, union U0  p_23, const int8_t * const  p_24, union U0  p_25)
{ 
    /* l_34 aliases g_35[1]. Expressions that mix *l_34 with g_35[1] are reading the same integer,
       and a store through one shows in the other. */
    int32_t *l_34 = &g_35[1];
    uint32_t *l_36 = &g_37;
    int32_t **l_42 = &g_31;
    int32_t *l_43 = &g_27[0];
    int8_t *l_44 = &g_9;
    int32_t l_95 = (-1L);
    int32_t l_96 = (-8L);
    l_34 = l_34;
    /* g_37 is set to 0x896E60BE first. g_35[0] is 1, so || skips its right side, including the
       assignment that would move g_31 to g_27[0]; g_31 keeps pointing at g_32. The comma leaves
       &g_9 == l_44, which holds, so the first branch runs. */
    if ((((((0xC3421AD7L && ((*l_36) = 0x896E60BEL)) , g_35[0]) || ((safe_mod_func_int16_t_s_s(((p_25.f3 && ((((l_43 = ((*l_42) = &g_27[0])) == (void*)0) & 0x4B43L) && (*l_34))) > g_35[1]), g_32)) == 0L)) , &g_9) == l_44))
    { 
        int16_t l_45 = (-8L);
        uint16_t *l_64 = (void*)0;
        /* The assignment after the initialising loop pre-increments g_66 through l_65, from 0x890A
           to 0x890B, and g_72 through l_71, from 0x73C0 to 0x73C1. The new g_66 later becomes the
           return value of func_2. */
        uint16_t *l_65 = &g_66;
        /* Replaced before its first read: 0x70012AF0 divided by 4 is not below the -2 read through
           p_24, so l_69 becomes 0. The same assignment compares -8 with a large positive sum and
           so sets g_35[1] to 0. */
        int32_t l_69 = (-7L);
        uint16_t *l_71 = &g_72;
        int8_t *l_77 = (void*)0;
        int8_t *l_78 = (void*)0;
        int32_t l_94[2];
        int i;
        for (i = 0; i < 2; i++)
            l_94[i] = 1L;
        (*l_34) = (l_45 > (safe_add_func_int32_t_s_s((safe_unary_minus_func_int16_t_s((+((safe_add_func_int8_t_s_s(0x0FL, (l_69 = ((safe_div_func_int32_t_s_s(g_27[0], (safe_unary_minus_func_int64_t_s(((safe_mod_func_int16_t_s_s((safe_mul_func_int16_t_s_s((safe_rshift_func_uint8_t_u_u(((*g_31) , (safe_lshift_func_int16_t_s_s(((g_63 , p_22) >= (g_63 , (++(*l_65)))), 5))), p_25.f2)), (++(*l_71)))), (safe_mul_func_uint16_t_u_u(0xC2B4L, p_23.f0)))) , (-4L)))))) < (*p_24))))) , 0xB86D5672FEE61394LL)))), 0x74242702L)));
/* A jump back here tests the condition again without repeating the increments above, while l_45,
   l_69 and p_25.f0 keep whatever the previous pass stored in them. */
lbl_161:
        /* The comma discards the logical part, so the product alone decides. Its left factor *l_34
           is 0 at this point, the product is 0, and control goes to the else branch. */
        if (((!(((safe_sub_func_uint8_t_u_u(((g_63.f2 , 4UL) == (p_23.f3 , 0x372CL)), p_23.f1)) || (*l_34)) || (*p_24))) , (safe_mul_func_int8_t_s_s((*l_34), ((safe_mul_func_uint8_t_u_u((safe_div_func_uint16_t_u_u(l_69, p_25.f3)), p_25.f0)) ^ l_45)))))
        { 
            uint32_t l_97 = 8UL;
            int16_t *l_102 = &l_45;
            int64_t *l_116 = &g_117[2];
            uint8_t *l_119 = (void*)0;
            uint8_t *l_120 = &g_121;
            int16_t *l_122 = (void*)0;
            int16_t *l_123 = &g_70;
            uint32_t *l_124 = &l_97;
            int32_t l_125 = 0x50235B34L;
            /* Reuses p_22 as the counter in steps of 7: 0, 7, 14 and 21 run and 28 stops, so four
               passes raise l_97 from 8 to 12. */
            for (p_22 = 0; (p_22 <= 25); p_22 = safe_add_func_uint16_t_u_u(p_22, 7))
            { 
                int32_t *l_90 = &g_35[1];
                int32_t *l_91 = &l_69;
                int32_t *l_92 = &g_35[1];
                int32_t *l_93[4];
                int i;
                for (i = 0; i < 4; i++)
                    l_93[i] = (void*)0;
                ++l_97;
            }
            /* Besides l_69, this statement writes l_45, g_66, l_97, g_70, g_117[2], g_37 and g_121
               through the pointers declared above. No && or || guards those stores, so all of them
               happen on each evaluation. */
            l_69 ^= (safe_sub_func_uint8_t_u_u((((*l_102) = l_94[1]) == (safe_mul_func_uint16_t_u_u((safe_mul_func_int8_t_s_s(((safe_mul_func_int16_t_s_s((((*l_65) |= ((0x4A74L <= (*l_34)) < ((g_63.f0 > ((*l_124) |= ((safe_add_func_int32_t_s_s(((g_32 , ((*l_123) = (+(safe_sub_func_int64_t_s_s(((*l_116) = (safe_mod_func_uint32_t_u_u(((*l_36) ^= p_21), p_25.f2))), ((+((*l_120) |= g_72)) < 65527UL)))))) | g_63.f0), p_23.f3)) >= 1L))) <= p_25.f0))) ^ p_23.f2), 0xAF65L)) & g_63.f3), l_125)), 0xB0CAL))), 0xEBL));
            if ((safe_rshift_func_int16_t_s_s((p_23.f2 >= (*l_34)), ((safe_mod_func_uint64_t_u_u((0x8C89D8701E4A2643LL > (((l_125 = (safe_add_func_int64_t_s_s((!(safe_lshift_func_int8_t_s_u((g_135[0] &= ((l_122 == &g_7) >= 0xE7A02F56L)), 2))), (safe_mul_func_uint8_t_u_u((safe_sub_func_uint8_t_u_u((g_121 & ((*l_71) ^= ((*l_65) = (safe_sub_func_int32_t_s_s((safe_add_func_uint64_t_u_u(18446744073709551615UL, ((safe_mul_func_int8_t_s_s((+(safe_div_func_int64_t_s_s((safe_lshift_func_uint8_t_u_s(p_25.f3, 7)), (*l_34)))), g_63.f3)) && g_63.f0))), g_37))))), g_32)), p_23.f0))))) == (*p_24)) & p_23.f3)), g_63.f2)) != (*l_34)))))
            { 
                int8_t *l_151 = &g_9;
                return l_151;
            }
            else
            { 
                const int32_t *l_160 = (void*)0;
                const int32_t **l_159 = &l_160;
                /* g_156 gets a 0 or 1 that outlives the call, while the new p_25.f0 matters only
                   if the goto below re-enters the test. */
                p_25.f0 = (((safe_add_func_uint16_t_u_u((safe_rshift_func_int8_t_s_s((l_125 , (g_156 = ((l_97 && (*l_34)) < p_25.f1))), 1)), (g_66 == (((((*l_36) |= ((g_70 ^ 4L) == ((safe_sub_func_int64_t_s_s(((void*)0 != l_159), g_63.f3)) , p_25.f0))) && 4294967293UL) | 5L) != (-1L))))) != l_97) != g_35[1]);
                if (g_37)
                    goto lbl_161;
                return l_77;
            }
        }
        else
        { 
            /* Index 0 is the one valid index of g_135, and the countdown fails its test at -1
               before indexing again. g_35[1] becomes -1, then the nonzero g_135[0] breaks out
               during the first pass. */
            for (l_96 = 0; (l_96 >= 0); l_96 -= 1)
            { 
                int i;
                (*l_34) = (-1L);
                if (g_135[l_96])
                    break;
            }
        }
        return l_44;
    }
    else
    { 
        int32_t *l_162 = &g_35[1];
        int32_t *l_163 = &g_35[1];
        int32_t *l_164 = &l_96;
        int32_t *l_165[4] = {&g_63.f0,&g_63.f0,&g_63.f0,&g_63.f0};
        uint32_t l_166 = 0xA2FE6578L;
        int32_t **l_169 = (void*)0;
        int32_t **l_170 = &l_34;
        int i;
        --l_166;
        (*l_170) = &g_35[1];
    }
    return l_44;
}





/* Hashes after func_1 has returned, so the checksum covers final values. Pointer globals such as
   g_31 and g_285 are left out; their addresses can differ between builds and runs. */
int main (void)
{
    int i;
    /* Zero keeps the output to the final checksum. A nonzero value makes transparent_crc report
       the running value after each variable, which helps locate the first difference between two
       runs. */
    int print_hash_value = 0;
    platform_main_begin();
    /* Builds the CRC lookup table that the transparent_crc calls rely on, so it has to come before
       the first of them. */
    crc32_gentab();
    func_1();
    transparent_crc(g_7, "g_7", print_hash_value);
    transparent_crc(g_9, "g_9", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_27[i], "g_27[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    /* Hashes 25, the last of several values: func_15 set g_32 to 0, then func_2 set it to 25. */
    transparent_crc(g_32, "g_32", print_hash_value);
    /* The elements arrive as 1, -1, 1, the middle one having been written by func_20 through l_34. */
    for (i = 0; i < 3; i++)
    {
        transparent_crc(g_35[i], "g_35[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_37, "g_37", print_hash_value);
    transparent_crc(g_63.f3, "g_63.f3", print_hash_value);
    transparent_crc(g_66, "g_66", print_hash_value);
    transparent_crc(g_70, "g_70", print_hash_value);
    transparent_crc(g_72, "g_72", print_hash_value);
    for (i = 0; i < 3; i++)
    {
        transparent_crc(g_117[i], "g_117[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_121, "g_121", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_135[i], "g_135[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_156, "g_156", print_hash_value);
    /* Hashes 0x70012AF0, the value func_2 copied from g_27[0] in its last assignment to g_190. */
    transparent_crc(g_190, "g_190", print_hash_value);
    transparent_crc(g_192, "g_192", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        /* The four calls read the same storage at different types and widths. f4 is not hashed, as
           it would reinterpret those bytes as a pointer. */
        transparent_crc(g_251[i].f0, "g_251[i].f0", print_hash_value);
        transparent_crc(g_251[i].f1, "g_251[i].f1", print_hash_value);
        transparent_crc(g_251[i].f2, "g_251[i].f2", print_hash_value);
        transparent_crc(g_251[i].f3, "g_251[i].f3", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    for (i = 0; i < 3; i++)
    {
        transparent_crc(g_321[i], "g_321[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_401, "g_401", print_hash_value);
    /* Inverts all 32 bits of the running CRC as the closing step, so it must follow the last
       transparent_crc call. */
    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);
    return 0;
}

/************************ statistics *************************
XXX max struct depth: 0
breakdown:
   depth: 0, occurrence: 67
XXX total union variables: 3

XXX max expression depth: 36
breakdown:
   depth: 1, occurrence: 49
   depth: 2, occurrence: 12
   depth: 12, occurrence: 1
   depth: 14, occurrence: 1
   depth: 15, occurrence: 1
   depth: 16, occurrence: 1
   depth: 17, occurrence: 1
   depth: 19, occurrence: 2
   depth: 20, occurrence: 1
   depth: 23, occurrence: 1
   depth: 24, occurrence: 1
   depth: 25, occurrence: 2
   depth: 26, occurrence: 1
   depth: 28, occurrence: 1
   depth: 29, occurrence: 1
   depth: 31, occurrence: 1
   depth: 32, occurrence: 1
   depth: 36, occurrence: 1

XXX total number of pointers: 116

XXX times a variable address is taken: 102
XXX times a pointer is dereferenced on RHS: 30
breakdown:
   depth: 1, occurrence: 24
   depth: 2, occurrence: 5
   depth: 3, occurrence: 1
XXX times a pointer is dereferenced on LHS: 46
breakdown:
   depth: 1, occurrence: 44
   depth: 2, occurrence: 2
XXX times a pointer is compared with null: 6
XXX times a pointer is compared with address of another variable: 3
XXX times a pointer is compared with another pointer: 1
XXX times a pointer is qualified to be dereferenced: 491

XXX max dereference level: 3
breakdown:
   level: 0, occurrence: 0
   level: 1, occurrence: 107
   level: 2, occurrence: 16
   level: 3, occurrence: 1
XXX number of pointers point to pointers: 30
XXX number of pointers point to scalars: 79
XXX number of pointers point to structs: 0
XXX percent of pointers has null in alias set: 25.9
XXX average alias set size: 1.12

XXX times a non-volatile is read: 298
XXX times a non-volatile is write: 138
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
   depth: 0, occurrence: 13
   depth: 1, occurrence: 12
   depth: 2, occurrence: 15
   depth: 3, occurrence: 14

XXX percentage a fresh-made variable is used: 17
XXX percentage an existing variable is used: 83
********************* end of statistics **********************/

