/*
 * This is a RANDOMLY GENERATED PROGRAM.
 *
 * Generator: csmith 2.3.0
 * Git version: 30dccd7
 * Options:   --seed 13 --no-argc --max-funcs 5 --max-block-depth 3 --max-array-dim 1 --max-array-len-per-dim 4 --max-struct-fields 4 --no-bitfields --no-volatiles --quiet -o cs13.c
 * Seed:      13
 */

#include "csmith.h"


/* Drives a fixed chain of integer, struct and pointer operations over shared static globals, then
   folds the final values of the scalar globals into one CRC, so a change in computed behaviour
   shows up as a different checksum. main calls func_1, whose first large expression runs func_26,
   func_18 and func_16 in that order and passes the combined result to func_4. The functions
   communicate mostly through globals and through pointers aliasing them, so the order of those
   calls is part of the result. The safe_ helpers from csmith.h return their first operand when an
   operation would be undefined, such as division by zero or an oversized shift. */
static long __undefined;


#pragma pack(push)
#pragma pack(1)
/* Byte packing removes the padding that 8-byte alignment would put after f0: f1 sits at offset 4
   and the size is 28 bytes instead of 32. The 64-bit fields can therefore be misaligned, so take
   their addresses with care. f0 stays at offset 0, and it is the field that the int32_t pointers
   below target. */
struct S0 {
   int32_t  f0;
   uint64_t  f1;
   uint64_t  f2;
   uint64_t  f3;
};
#pragma pack(pop)


/* Element 0 supplies both the value and the shift count in func_1, while element 2 is the one
   written there through l_350. */
static int16_t g_12[3] = {0x6489L,0x6489L,0x6489L};
static uint8_t g_32[3] = {0x92L,0x92L,0x92L};
static uint16_t g_33 = 65535UL;
static uint32_t g_39 = 0UL;
/* Aimed at g_32[0] at start, but func_26 sets it to null on its first branch. The functions that
   run afterwards compare or copy this pointer without loading through it; new code that loads
   through it must assign it first. */
static uint8_t *g_48 = &g_32[0];
static int64_t g_66 = 0L;
static uint32_t g_67 = 0UL;
/* The initialiser does not fit a signed 16-bit type and wraps to -31745. When func_26 returns it
   as uint16_t, the same bits read as 33791. */
static int16_t g_78 = 0x83FFL;
static struct S0 g_83 = {-8L,0x0C497A14F8299994LL,18446744073709551608UL,5UL};
static int16_t g_86 = 0L;
static uint32_t g_88[3] = {0UL,0UL,0UL};
static int8_t g_90 = 0xD2L;
static uint64_t g_93[3] = {0UL,0UL,0UL};
static uint32_t g_130 = 0x9DF52430L;
/* Shared handle on g_83.f0. func_16 dereferences it and so needs it non-null, while func_4 clears
   it on entry; func_16 must therefore finish before func_4 starts. */
static int32_t *g_142 = &g_83.f0;
static struct S0 g_155[1] = {{0x5B6D64A7L,18446744073709551615UL,0x9F05F92870E6F012LL,0UL}};
static struct S0 *g_156 = &g_155[0];
static const uint32_t *g_172[1] = {&g_88[2]};
static const uint32_t **g_171[1] = {&g_172[0]};
static uint8_t g_180 = 0x87L;
/* Starts null. In func_16 it is given the address of g_142 earlier in the same expression that
   dereferences it. */
static int32_t * const *g_243 = (void*)0;
static int32_t g_248 = (-1L);
static const int16_t g_268 = 1L;
static uint64_t g_269 = 18446744073709551615UL;
static uint32_t g_292 = 0x1DB09FE8L;
static int32_t g_303 = 0x956F44BDL;
static int16_t g_304[4] = {0L,0L,0L,0L};
static int8_t g_306 = 0L;
static int16_t g_307 = 0L;
static uint32_t g_308 = 1UL;
/* Read-only view of g_83.f0, separate from g_142. Reads through it keep working after func_4 has
   set g_142 to null. */
static const int32_t *g_311 = &g_83.f0;
static uint8_t **g_340 = &g_48;
static uint8_t *** const g_339[3] = {&g_340,&g_340,&g_340};
static int64_t g_421 = 0x0D7356911E72491DLL;
static int32_t **g_450 = &g_142;
/* Three levels lead to the same int32_t that g_142 points at: *g_449 is g_450, **g_449 is g_142
   and ***g_449 is the integer. Assigning to **g_449 therefore retargets g_142. */
static int32_t ***g_449 = &g_450;
static uint8_t g_460 = 0UL;
static uint32_t g_468 = 4294967295UL;
static uint8_t g_519 = 248UL;
static uint32_t g_522[1] = {0UL};
static int32_t g_528 = 0xA0AABB5BL;
static int64_t g_531[1] = {0x06C51898C986FB32LL};
static int16_t g_532 = 0x284EL;
static int8_t g_534 = 0L;
static int16_t g_535 = (-6L);
static int64_t g_537 = 0xF40E07BC25F3D8B2LL;
static uint32_t g_608 = 0xED520564L;



/* These prototypes are needed because func_1 is defined first and calls functions whose bodies
   come after it. */
static uint16_t  func_1(void);
static int64_t  func_4(int8_t  p_5, int16_t  p_6);
static uint32_t  func_16(const struct S0  p_17);
static const struct S0  func_18(int32_t  p_19, struct S0  p_20, int32_t  p_21, struct S0  p_22, uint32_t  p_23);
static uint16_t  func_26(const uint16_t  p_27);





/* Works in three stages: the nested call chain, a two-way branch, and a loop over g_33. The return
   value is g_522[0], which main discards; what matters is the state left in the globals. With the
   initial values here it returns 0. */
static uint16_t  func_1(void)
{ 
    uint32_t l_9[2];
    const uint32_t l_135 = 0x5C80B88CL;
    struct S0 l_136[4] = {{4L,1UL,5UL,18446744073709551610UL},{4L,1UL,5UL,18446744073709551610UL},{4L,1UL,5UL,18446744073709551610UL},{4L,1UL,5UL,18446744073709551610UL}};
    struct S0 l_137 = {0xB39C3AD0L,1UL,0x04CB07E9083639C8LL,8UL};
    /* Writes through l_350 and l_351 land in the globals g_12[2] and g_306, so they reach the
       checksum even though the pointers are local. */
    int16_t *l_350 = &g_12[2];
    int8_t *l_351 = &g_306;
    int32_t l_554 = 0xEF343B49L;
    /* Alias of l_137.f0, so every store through l_559 also changes the struct. l_137 is passed to
       func_18 by value before the first such store. */
    int32_t *l_559 = &l_137.f0;
    uint32_t l_573 = 4UL;
    int64_t * const l_574 = &g_66;
    uint32_t *l_585 = (void*)0;
    uint32_t **l_584 = &l_585;
    int32_t l_586[1];
    uint32_t l_612 = 0xCA34D16CL;
    uint16_t l_614[4];
    int i;
    for (i = 0; i < 2; i++)
        l_9[i] = 0x9CF30836L;
    for (i = 0; i < 1; i++)
        l_586[i] = 0xAD99F770L;
    for (i = 0; i < 4; i++)
        l_614[i] = 0x43DEL;
    /* Inner calls run first. The term (!1L) & ... is 0 whatever func_16 returns, so the shift
       count is g_12[0], 25737. That is too large for the helper, which hands back 0x6489
       unshifted. The value goes to l_137.f0 and g_12[2], and its low byte 0x89 becomes g_306 and
       p_5, or -119. p_6 is l_9[1] cut to 16 bits, 0x0836 or 2102. func_4 returns 0, the outer
       shift yields 0, that differs from g_269, and l_554 is left unchanged. */
    l_554 |= ((safe_lshift_func_uint16_t_u_s(0UL, (func_4(((*l_351) = (safe_mul_func_uint16_t_u_u((0xF1L || l_9[1]), ((*l_350) = (l_137.f0 = (safe_lshift_func_uint16_t_u_u((l_9[1] , g_12[0]), (safe_add_func_uint16_t_u_u(((!1L) & (func_16((g_12[0] , func_18((safe_sub_func_uint16_t_u_u(func_26(g_12[0]), l_135)), l_136[3], l_9[0], l_137, g_86))) > l_136[3].f1)), g_12[0]))))))))), l_9[1]) && (-1L)))) == g_269);
    /* The comma operators discard the computed values, and the final test compares the address of
       g_155[0] with null, which is false, so control goes to the else branch. The discarded parts
       still matter for their stores: l_137.f0 receives *g_311, which is 0 by now, and g_306 gets
       its lowest bit set, which -119 already has. */
    if ((g_155[0].f3 , (((((safe_lshift_func_uint16_t_u_u((safe_sub_func_int8_t_s_s((((*l_559) = (*g_311)) >= (((*g_340) = (*g_340)) != (l_136[3] , l_351))), ((*l_351) |= 1L))), (((((safe_rshift_func_uint8_t_u_u(255UL, 7)) , ((safe_sub_func_int16_t_s_s((safe_sub_func_uint32_t_u_u((~(safe_sub_func_uint8_t_u_u((safe_rshift_func_uint16_t_u_s(((safe_mod_func_uint16_t_u_u(g_307, 0xA9CEL)) | l_573), 6)), l_136[3].f0))), l_136[3].f1)), g_155[0].f1)) || g_421)) , (void*)0) == (void*)0) & g_90))) , (void*)0) != l_574) , &g_155[0]) == (void*)0)))
    { 
        int32_t l_581 = 0x176F9586L;
        uint8_t *l_588 = &g_180;
        int32_t l_590 = 0xC1564009L;
        /* One pass at most, since the body ends in a return of g_535. */
        for (l_554 = 0; (l_554 > (-18)); l_554--)
        { 
            uint8_t *l_587 = (void*)0;
            int32_t l_589 = 0xDCED1826L;
            /* The start value -24 already fails the >= -14 test, so the loop only leaves -24 in
               g_248. */
            for (g_248 = (-24); (g_248 >= (-14)); g_248 = safe_add_func_int8_t_s_s(g_248, 7))
            { 
                (*l_559) = 0xE3175C0BL;
            }
            /* Besides computing l_589, this retargets g_48 to g_180 through g_340 and stores 0 in
               l_137.f0, because l_584 still equals &l_585. g_180 is then masked with l_589 &
               *g_311, since the comma drops everything before l_589. */
            l_589 = (safe_mul_func_uint8_t_u_u(((*l_588) &= ((((((void*)0 != &g_156) || l_581) & (safe_add_func_int32_t_s_s((l_590 = ((g_90 != (((*l_559) = (l_584 != &l_585)) | (l_586[0] >= ((l_587 != ((*g_340) = l_588)) >= l_589)))) >= l_581)), l_581))) , l_589) & (*g_311))), 0x1AL));
            return g_535;
        }
    }
    else
    { 
        uint8_t l_595[2];
        uint8_t *l_609 = &g_180;
        uint64_t *l_610[3];
        int32_t l_611 = 0L;
        uint32_t l_613[2];
        int i;
        for (i = 0; i < 2; i++)
            l_595[i] = 0x77L;
        for (i = 0; i < 3; i++)
            l_610[i] = (void*)0;
        for (i = 0; i < 2; i++)
            l_613[i] = 0xDE871DBEL;
        /* g_306 is -119 and OR-ing in 0 keeps it nonzero, so || short-circuits and the stores to
           g_12[2], g_66 and g_180 on its right are skipped. What remains is 0x77 == 1, giving 0,
           then 0 == 250, giving 0. Adding -1 produces 255 as uint8_t, and 255 / 255 is 1, which is
           OR-ed into g_155[0].f0. Changing g_306 earlier could enable the skipped stores and alter
           the checksum. */
        g_155[0].f0 |= (safe_div_func_uint8_t_u_u((safe_add_func_int32_t_s_s(((l_595[1] == (((*l_351) |= (*l_559)) || (safe_add_func_int32_t_s_s(((safe_div_func_uint64_t_u_u(18446744073709551613UL, (safe_rshift_func_int8_t_s_u((l_595[0] ^ ((0x220D84745D5C67ABLL | (((safe_lshift_func_int8_t_s_s((((((*l_559) >= (*l_559)) > ((safe_sub_func_int16_t_s_s(((*l_350) = (((*l_574) = (safe_div_func_uint8_t_u_u(((*l_609) = g_608), ((l_611 = ((*l_559) < l_595[1])) ^ (-10L))))) | l_595[1])), g_304[1])) , (-1L))) && l_612) >= (*l_559)), 3)) > 0x39L) && (-1L))) == l_595[1])), l_613[0])))) || l_614[3]), (*g_311))))) == 250UL), (-1L))), 255UL));
    }
    /* 0 >= 32 is false, so the lasting effect is g_33 = 0. */
    for (g_33 = 0; (g_33 >= 32); g_33 = safe_add_func_int16_t_s_s(g_33, 5))
    { 
        int32_t *l_617 = &l_137.f0;
        (**g_449) = l_617;
        /* Single pass, with f1 ending at 1. The assignment before it makes g_142 point at
           l_137.f0, the same integer as *l_559, so the store through g_449 replaces the value just
           OR-ed in. */
        for (l_137.f1 = 0; (l_137.f1 <= 0); l_137.f1 += 1)
        { 
            (*l_559) |= (-5L);
            (***g_449) = 0xBE484E08L;
        }
    }
    return g_522[0];
}




/* Clears g_142, masks g_155[0].f0 with *g_311, then overwrites that field with p_6 and branches on
   it. Nonzero p_6 takes the first branch and leaves through the g_86 loop; zero p_6 takes the
   second, which ends by returning p_5 unless an inner return comes first. For the call made by
   func_1 (-119, 2102) the result is g_88[2], which is 0. */
static int64_t  func_4(int8_t  p_5, int16_t  p_6)
{ 
    /* Address of the global pointer itself, so the null stored through it below clears g_142 for
       every function. */
    int32_t **l_352 = &g_142;
    /* Works directly on g_155[0].f0, so the updates made through l_353 are visible in the
       checksum. */
    int32_t *l_353 = &g_155[0].f0;
    int32_t l_361[1];
    uint16_t *l_378 = &g_33;
    const int32_t l_390 = 0x68528BF4L;
    uint64_t l_396 = 8UL;
    struct S0 **l_414 = (void*)0;
    int8_t l_447 = 1L;
    uint16_t l_471 = 0x0CF5L;
    int32_t l_529[1];
    int64_t l_536 = 0x039F4C09EF50F31CLL;
    int i;
    for (i = 0; i < 1; i++)
        l_361[i] = 0xBEC31C5FL;
    for (i = 0; i < 1; i++)
        l_529[i] = 0xF9B6BC48L;
    (*l_352) = (void*)0;
    (*l_353) &= (*g_311);
    (*l_352) = (*l_352);
    /* An assignment used as the condition: p_6 is widened into g_155[0].f0 and tested. Inside the
       else branch p_6 is therefore known to be 0, and here it is known to be nonzero. */
    if (((*l_353) = p_6))
    { 
        uint16_t *l_356 = (void*)0;
        uint16_t *l_357 = (void*)0;
        uint16_t *l_358 = (void*)0;
        uint16_t *l_359 = (void*)0;
        uint16_t *l_360 = &g_33;
        int32_t l_393 = 0xEACEF595L;
        struct S0 ** const l_415 = &g_156;
        int64_t l_416[3];
        int32_t l_419[3];
        int i;
        for (i = 0; i < 3; i++)
            l_416[i] = 1L;
        for (i = 0; i < 3; i++)
            l_419[i] = 0x78506B36L;
        /* Because p_6 is nonzero, || stops before g_33 = 0x748E, and g_33 keeps its value. The
           result 1 goes to g_155[0].f0 and is then OR-ed into l_361[0], whose initial value is
           already odd and so does not change. */
        l_361[0] |= ((*l_353) = ((p_6 || ((*l_360) = 0x748EL)) || ((&g_243 != (void*)0) != (*l_353))));
        /* -4 > -23 holds, so the first pass returns and g_86 is left at -4, a value that enters
           the checksum. */
        for (g_86 = (-4); (g_86 > (-23)); --g_86)
        { 
            return g_88[2];
        }
        /* The condition tests equality with 6, which the start value fails: -25 stored in a
           uint64_t is 18446744073709551591. */
        for (g_83.f2 = (-25); (g_83.f2 == 6); g_83.f2 = safe_add_func_uint32_t_u_u(g_83.f2, 4))
        { 
            struct S0 *l_368 = &g_155[0];
            int32_t l_376[3];
            uint32_t *l_391 = (void*)0;
            uint32_t *l_392[4];
            int8_t *l_394[2];
            int64_t *l_417 = (void*)0;
            int64_t *l_418 = &g_66;
            int64_t *l_420 = &g_421;
            int i;
            for (i = 0; i < 3; i++)
                l_376[i] = 0xA5CBCEE9L;
            for (i = 0; i < 4; i++)
                l_392[i] = (void*)0;
            for (i = 0; i < 2; i++)
                l_394[i] = &g_90;
            for (p_5 = 0; (p_5 <= 21); p_5++)
            { 
                return g_308;
            }
            l_368 = &g_83;
            if ((safe_rshift_func_uint8_t_u_s((safe_div_func_int8_t_s_s(0xB4L, (g_90 &= ((~p_5) ^ (((((safe_div_func_uint8_t_u_u((l_376[0] != g_308), (p_6 || ((~(g_39 = (((((l_356 == l_378) ^ ((safe_lshift_func_int16_t_s_s(((+(safe_add_func_int8_t_s_s(g_83.f2, ((safe_mul_func_int8_t_s_s((((p_6 || 0L) & (*l_353)) , l_376[1]), p_6)) <= 0L)))) != (-4L)), (*l_353))) & l_376[0])) != l_390) , 1L) , 1UL))) == (*l_353))))) <= l_393) , g_155[0].f0) ^ (*l_353)) > p_5))))), l_393)))
            { 
                struct S0 **l_395 = &g_156;
                (*l_395) = l_368;
                if (l_396)
                    continue;
                l_376[0] = ((safe_add_func_uint16_t_u_u((safe_mul_func_int8_t_s_s(1L, (safe_add_func_int32_t_s_s((safe_div_func_int32_t_s_s(l_393, (1UL & (safe_sub_func_int8_t_s_s(((p_6 == 18446744073709551610UL) & 5UL), p_6))))), l_376[2])))), 0xDCD7L)) & 0xB9L);
            }
            else
            { 
                return g_304[1];
            }
            /* The dividend is 1 because the right side of its || is a nonzero constant, so the
               quotient is 1 when p_6 is 1 and 0 for other nonzero values. It is stored from right
               to left in g_66, l_419[2] and g_421. */
            l_393 = (!((0x4B767AB59E99AFD3LL == (safe_lshift_func_int16_t_s_u(g_90, 13))) > (g_12[0] , (safe_lshift_func_uint16_t_u_s(((p_5 & l_393) == ((((*l_420) = (l_419[2] |= ((*l_418) = (safe_div_func_uint16_t_u_u(((l_414 == l_415) , ((((*l_353) ^ (l_416[2] = ((18446744073709551607UL | g_90) >= p_5))) < (*g_311)) || 0x70CDB3F5A924A7ADLL)), p_6))))) && p_5) >= g_306)), (*l_353))))));
        }
    }
    else
    { 
        uint32_t *l_443 = (void*)0;
        int8_t *l_444 = (void*)0;
        int8_t *l_445 = &g_306;
        int32_t *l_446[1];
        uint32_t *l_448 = &g_67;
        int32_t ****l_451 = &g_449;
        uint8_t * const *l_455 = &g_48;
        uint8_t **l_475[3];
        uint8_t l_539 = 255UL;
        int i;
        for (i = 0; i < 1; i++)
            l_446[i] = (void*)0;
        for (i = 0; i < 3; i++)
            l_475[i] = &g_48;
lbl_491:
        /* g_83.f0 always ends up 0 here, because -8 is less than any uint16_t the helper can
           return. The expression matters for what it updates on the way: g_33 is incremented, g_90
           is reduced to 0 or 1, g_306 takes a shift result, and g_67 is masked with a 0-or-1
           value. Simplifying it to g_83.f0 = 0 would lose those updates. */
        g_83.f0 = ((-8L) >= (safe_sub_func_uint16_t_u_u((((safe_rshift_func_int8_t_s_s((~((++(*l_378)) & 0L)), 2)) , ((((*l_448) &= (2UL && (safe_div_func_uint8_t_u_u((((*g_311) > ((((!0xE0L) , ((l_447 &= (safe_lshift_func_uint16_t_u_s((safe_lshift_func_int8_t_s_s(((*l_445) = (safe_div_func_uint32_t_u_u(0x7140BE0AL, (safe_lshift_func_uint16_t_u_u((((g_292 > ((+4L) , ((g_90 &= ((safe_sub_func_uint64_t_u_u((((*l_353) |= p_6) ^ p_5), g_308)) & 1UL)) == 0x04L))) > g_66) | g_180), g_78))))), 0)), g_180))) >= 3L)) , (*l_353)) & p_5)) != 0xFBE1L), p_5)))) , l_353) == (void*)0)) ^ g_421), g_180)));
        /* Stores g_449 back into itself through l_451 and checks that it still refers to g_450. */
        if ((((*l_451) = g_449) == &g_450))
        { 
            uint8_t **l_454 = &g_48;
            uint8_t * const **l_456 = &l_455;
            uint8_t * const l_459 = &g_460;
            uint8_t * const *l_458 = &l_459;
            uint8_t * const **l_457 = &l_458;
            int32_t l_464 = 0x929700CEL;
            int32_t l_466 = (-1L);
            int32_t l_467 = 0x19A1FCFAL;
            uint8_t ***l_474 = (void*)0;
            uint32_t *l_484 = &g_67;
            uint32_t **l_485[2];
            int i;
            for (i = 0; i < 2; i++)
                l_485[i] = &l_484;
            (*l_353) = (safe_rshift_func_uint16_t_u_u((l_454 == ((*l_457) = ((*l_456) = l_455))), 11));
            /* With p_5 equal to 0 the counter goes 0, 9, 18, 27, 36 and stops at 45, so g_468
               rises by five. A nonzero p_5 breaks out on the first pass and leaves both g_180 at 0
               and g_468 untouched. The step must divide 45 for the inequality test to stop there
               directly. */
            for (g_180 = 0; (g_180 != 45); g_180 = safe_add_func_uint8_t_u_u(g_180, 9))
            { 
                int16_t l_463 = 0xB76CL;
                int32_t l_465[1];
                int i;
                for (i = 0; i < 1; i++)
                    l_465[i] = (-5L);
                if (p_5)
                    break;
                (**g_449) = (***l_451);
                g_468++;
            }
            /* Reduces to 1 ^ p_5. The left side is 1 because 1 <= 3317. On the right, l_455 is not
               null and contributes 0, and 1 / 9 contributes 0, leaving p_5. So p_5 equal to 1
               falls through and other values return g_468. l_475[2] is set to null along the way. */
            if ((((&g_248 != (void*)0) <= l_471) ^ (g_93[0] , (safe_add_func_int64_t_s_s((l_455 == (((void*)0 != &g_155[0]) , (l_475[2] = (void*)0))), (safe_add_func_int64_t_s_s((safe_div_func_uint16_t_u_u(((safe_sub_func_int64_t_s_s((safe_mul_func_int16_t_s_s((((l_448 = l_484) == l_353) , g_468), 0x8B0BL)), g_12[0])) || 0x181CL), 9L)), p_5)))))))
            { 
                return g_468;
            }
            else
            { 
                uint32_t l_486 = 0x6950B1E4L;
                --l_486;
            }
            /* Runs 41 times, for -20 to 20. g_450 is not null, so l_464 keeps its value, and an
               odd number of XORs with the same value acts on g_155[0].f0 like a single one. */
            for (g_90 = (-20); (g_90 < 21); g_90 = safe_add_func_int16_t_s_s(g_90, 1))
            { 
                (*l_353) ^= l_464;
                l_464 ^= ((**l_451) == (void*)0);
            }
        }
        else
        { 
            int16_t *l_502[3];
            const int32_t l_511 = 0x329C41C7L;
            uint32_t *l_512[4] = {&g_468,&g_468,&g_468,&g_468};
            uint16_t l_513[1];
            int32_t l_516 = 0xCC4AC04EL;
            int32_t l_530 = 0xF75EAE98L;
            int32_t l_533 = 0x5F04452AL;
            int32_t l_538 = 1L;
            int i;
            for (i = 0; i < 3; i++)
                l_502[i] = (void*)0;
            for (i = 0; i < 1; i++)
                l_513[i] = 0xF4ABL;
            if (g_292)
                goto lbl_491;
            /* Reached with g_292 equal to 0, so the decrement wraps it to 4294967295. p_6 is 0 in
               this branch, which makes the divisor 0, and the helper returns its first operand.
               That is nonzero, so || skips the right side with its stores to g_307, g_304[1],
               l_361[0] and g_155[0].f0. */
            if (((safe_div_func_uint32_t_u_u((--g_292), (p_6 && 0xB8L))) || (g_307 = (((((*l_353) = (safe_div_func_uint8_t_u_u((((((void*)0 == &g_268) != (((safe_mul_func_int16_t_s_s((g_304[1] |= (-3L)), (safe_lshift_func_uint8_t_u_u(((safe_mod_func_int32_t_s_s(((*l_353) , p_6), ((safe_add_func_int8_t_s_s((0xAF97873EL ^ (safe_add_func_uint8_t_u_u((l_361[0] = p_6), g_88[1]))), g_90)) , 4294967289UL))) && (*l_353)), p_6)))) != 65535UL) <= 0UL)) == g_12[0]) <= l_511), p_6))) , g_248) == g_155[0].f2) != p_5))))
            { 
                int16_t l_517 = 0xCAA9L;
                int32_t l_518 = 0x65375967L;
                l_513[0]++;
                g_519--;
                g_522[0]--;
            }
            else
            { 
                int32_t l_525 = 0x314277E1L;
                int32_t l_526 = 9L;
                int32_t l_527[1];
                int i;
                for (i = 0; i < 1; i++)
                    l_527[i] = 0x3EBE9DBFL;
                l_539++;
            }
        }
        /* l_448 is not null, so the XOR operand is 0x55 == 0, or 0, and g_155[0].f0 keeps its
           value. g_33 receives a comparison result, 0 or 1, whose complement is -1 or -2. l_529[0]
           takes p_5 inside the same expression. */
        l_361[0] = (((*l_353) ^= (0x55L == (p_5 , ((void*)0 == l_448)))) < (~(g_33 = ((safe_rshift_func_uint16_t_u_u((safe_add_func_int32_t_s_s((l_529[0] = p_5), (safe_rshift_func_int8_t_s_s((safe_rshift_func_uint16_t_u_u(p_6, (safe_add_func_int64_t_s_s((safe_unary_minus_func_int16_t_s((((g_531[0] , (&g_340 != (void*)0)) && 0x5D649E10L) ^ p_5))), p_6)))), g_306)))), g_268)) != p_5))));
    }
    return p_5;
}




/* Rewrites much of the global state from the struct it is given, which in the call from func_1 is
   the constant built by func_18: f0 is 1, f2 is 8 and f3 is 18446744073709551614. Requires g_142
   to be non-null on entry. On that call it returns l_176[1], 0x8FCCBCFD, from inside the g_66
   loop. */
static uint32_t  func_16(const struct S0  p_17)
{ 
    uint8_t l_139 = 0x5FL;
    int32_t *l_140[1];
    uint32_t l_141 = 0x3B3E5AADL;
    /* **l_143 and *g_142 name the same integer, so a store through either is seen by the other,
       and assigning *l_143 retargets the global pointer. */
    int32_t **l_143 = &g_142;
    uint32_t l_148 = 4UL;
    uint8_t *l_153[2];
    struct S0 *l_154 = &g_155[0];
    uint16_t *l_157 = &g_33;
    int64_t *l_160 = (void*)0;
    int64_t *l_161 = (void*)0;
    int64_t *l_162 = &g_66;
    const uint32_t **l_173 = &g_172[0];
    int32_t *l_256 = &g_155[0].f0;
    int8_t l_287 = 0L;
    int i;
    for (i = 0; i < 1; i++)
        l_140[i] = &g_83.f0;
    for (i = 0; i < 2; i++)
        l_153[i] = (void*)0;
    /* 0 >= 0x5F gives 0, and 0 != 0x5F gives 1, so the initial value of l_141 is replaced by 1. */
    l_141 = ((0L >= l_139) != l_139);
    (*l_143) = g_142;
    /* Updates five globals while deciding the branch. g_83.f0 goes from -8 to -1, g_156 is aimed
       at g_155[0], g_33 drops from 65535 to 65534, and g_66 becomes the complement of p_17.f1. The
       inner comparisons come to 0, so g_78 is 4 + 0. Then 4 | 8 | 0 is 12, and 0x57 * 12 is 1044,
       which narrows to 20 as int8_t: nonzero, so the first branch runs. */
    if ((safe_mul_func_int8_t_s_s(0x57L, (((g_78 = (safe_add_func_int16_t_s_s(l_148, (0x05CFL == ((p_17.f0 || p_17.f2) < (safe_sub_func_int8_t_s_s(((safe_rshift_func_uint8_t_u_u(((**l_143) |= 0x9FL), 0)) >= ((g_156 = l_154) == &p_17)), ((--(*l_157)) < (((*l_162) = ((-1L) ^ p_17.f1)) & p_17.f2))))))))) | p_17.f2) | g_67))))
    { 
        int16_t l_167 = 1L;
        int32_t l_168 = 0xBDE445A6L;
        uint32_t l_176[2];
        int32_t l_179 = 0L;
        int32_t **l_245[4];
        int32_t l_297 = 0xDDDA1883L;
        uint64_t l_332 = 5UL;
        int32_t l_333 = 0L;
        int i;
        for (i = 0; i < 2; i++)
            l_176[i] = 0x8FCCBCFCL;
        for (i = 0; i < 4; i++)
            l_245[i] = &l_140[0];
        /* The comma drops the uint8_t difference but keeps its side effect: l_167 becomes 1 & 8,
           which is 0. The subtraction then uses p_17.f1 narrowed to 32 bits: 0xFFFFFFFF -
           0x36CA66A3 is 0xC935995C, which is OR-ed into l_168. */
        l_168 |= (safe_sub_func_uint32_t_u_u(g_83.f0, ((safe_sub_func_uint8_t_u_u((l_167 &= p_17.f2), p_17.f0)) , p_17.f1)));
        if ((*g_142))
        { 
            int32_t *l_174 = &g_83.f0;
            uint8_t **l_209 = &l_153[1];
            /* The test is an equality, and 0 is not 40, so this leaves g_33 at 0 without entering
               the body. */
            for (g_33 = 0; (g_33 == 40); g_33 = safe_add_func_uint64_t_u_u(g_33, 1))
            { 
                int32_t *l_175[2];
                int i;
                for (i = 0; i < 2; i++)
                    l_175[i] = (void*)0;
                if (l_167)
                    break;
                l_173 = g_171[0];
                (*l_143) = (l_175[1] = l_174);
            }
            ++l_176[1];
            ++g_180;
            /* The body ends in a return, so one pass runs and g_66 stays 0, replacing the
               complement stored earlier. */
            for (g_66 = 0; (g_66 != (-11)); g_66--)
            { 
                int8_t *l_188[4];
                int16_t *l_202[1];
                int32_t l_203 = 0x0A1B9E14L;
                const int32_t **l_204 = (void*)0;
                const int32_t *l_206 = &l_203;
                const int32_t **l_205 = &l_206;
                int i;
                for (i = 0; i < 4; i++)
                    l_188[i] = &g_90;
                for (i = 0; i < 1; i++)
                    l_202[i] = &l_167;
                /* Temporarily sets g_83.f0 to 1 through l_174. The division 2 / l_203 gives 0, so
                   the XOR operand is the negated p_17.f1, whose low half is 0xC935995D, and
                   g_155[0].f0 changes from 0x5B6D64A7 to 0x9258FDFA. The statement after next then
                   masks g_83.f0 with 0, because &g_48 and l_209 differ. func_4 later reads that 0
                   through g_311. */
                g_155[0].f0 ^= (((safe_add_func_int32_t_s_s((~((void*)0 == l_188[2])), p_17.f3)) > (safe_lshift_func_int8_t_s_u(p_17.f2, (!1UL)))) , (safe_sub_func_int64_t_s_s((safe_div_func_int32_t_s_s((safe_sub_func_int8_t_s_s((((p_17.f3 , 0x9B843F1FL) ^ (p_17.f1 >= (safe_div_func_int16_t_s_s((safe_rshift_func_int16_t_s_s(((*l_174) = (g_39 && 1UL)), 10)), p_17.f0)))) <= p_17.f3), (-1L))), l_203)), p_17.f1)));
                (*l_205) = g_172[0];
                (*l_174) &= (safe_rshift_func_uint16_t_u_u((&g_48 == l_209), 15));
                return l_176[1];
            }
        }
        else
        { 
            const int32_t *l_211[4];
            const int32_t **l_210 = &l_211[3];
            uint32_t *l_227 = &g_39;
            int16_t *l_228 = &g_86;
            int i;
            for (i = 0; i < 4; i++)
                l_211[i] = &g_83.f0;
            (*l_210) = g_172[0];
            /* Nested stores complete from the inside out: g_39 gains a 0-or-1 flag, *g_142
               receives the shift result, g_66 is XOR-ed, and g_86 takes the low 16 bits of g_66 ^
               p_17.f3. The complement of g_86 then masks g_155[0].f0. */
            g_155[0].f0 &= (~((*l_228) = (((*l_162) ^= (safe_sub_func_int8_t_s_s(((safe_mul_func_uint16_t_u_u((safe_sub_func_uint16_t_u_u((l_176[0] > ((p_17.f0 != ((*g_142) = (safe_rshift_func_int8_t_s_u(g_130, ((p_17 , (p_17.f2 | ((safe_rshift_func_int16_t_s_u((g_32[0] | ((safe_mul_func_uint8_t_u_u(((-3L) < 0xECL), (safe_div_func_uint32_t_u_u(((*l_227) |= (p_17.f3 && p_17.f2)), (-1L))))) > (**l_143))), p_17.f3)) == 0UL))) || p_17.f0))))) ^ 0x3D16L)), p_17.f0)), p_17.f3)) || 0xD75997CB8FBB2B88LL), p_17.f3))) ^ p_17.f3)));
        }
        /* Tested again because the else branch just above has stored a new value in *g_142; the
           other branch does not get this far, as it returns from its loop. */
        if ((*g_142))
        { 
            uint32_t *l_235[1];
            int32_t ***l_244[3];
            int32_t *l_246 = (void*)0;
            int32_t *l_247[3];
            int i;
            for (i = 0; i < 1; i++)
                l_235[i] = &g_88[2];
            for (i = 0; i < 3; i++)
                l_244[i] = &l_143;
            for (i = 0; i < 3; i++)
                l_247[i] = &g_248;
            /* g_243 must be assigned before **g_243 is read, since it starts null; the comma
               operators guarantee that order and also make g_248 hold the narrowed p_17.f1 before
               it is used. g_39 is decremented first and the new value copied to g_88[1]. */
            l_179 &= ((~0x410D00FDC0C67296LL) > ((*g_142) <= ((((safe_sub_func_int16_t_s_s((safe_mod_func_uint16_t_u_u((g_180 == 0x64L), ((~((((g_88[1] = (--g_39)) & (safe_div_func_uint64_t_u_u((safe_mul_func_uint16_t_u_u((!((((g_243 = &g_142) == (l_245[3] = &g_142)) , (g_248 = p_17.f1)) , (safe_div_func_uint8_t_u_u((safe_mod_func_uint64_t_u_u(p_17.f1, (((g_248 & 0xFDL) >= (**g_243)) , 0x8982D4E4574D665BLL))), g_32[0])))), (**l_143))), p_17.f0))) , p_17.f1) , p_17.f2)) & (-2L)))), 0xDE8AL)) , (**g_243)) || (-6L)) < 0x2C47L)));
            for (l_179 = 0; (l_179 == 11); l_179 = safe_add_func_uint32_t_u_u(l_179, 1))
            { 
                int32_t *l_255 = &g_83.f0;
                l_256 = l_255;
                return p_17.f3;
            }
        }
        else
        { 
            uint16_t l_257[3];
            struct S0 l_272[4] = {{0xC2AF8419L,18446744073709551615UL,1UL,18446744073709551615UL},{0xC2AF8419L,18446744073709551615UL,1UL,18446744073709551615UL},{0xC2AF8419L,18446744073709551615UL,1UL,18446744073709551615UL},{0xC2AF8419L,18446744073709551615UL,1UL,18446744073709551615UL}};
            int16_t *l_279 = (void*)0;
            uint8_t l_280 = 6UL;
            int i;
            for (i = 0; i < 3; i++)
                l_257[i] = 0x8037L;
            l_257[0]++;
            if (((safe_rshift_func_int16_t_s_u((g_93[0] != (safe_add_func_int64_t_s_s(p_17.f0, ((((safe_mul_func_int16_t_s_s(((*g_156) , (((-1L) || g_93[0]) , (safe_rshift_func_uint8_t_u_u(g_268, g_269)))), (safe_rshift_func_int8_t_s_u(l_257[0], (g_33 == 0x5022L))))) && (**l_143)) && p_17.f3) && (*g_142))))), p_17.f0)) , (*g_142)))
            { 
                (*g_156) = l_272[2];
                (*l_143) = (*l_143);
            }
            else
            { 
                (*g_142) = ((*g_142) <= (safe_div_func_uint32_t_u_u((safe_lshift_func_int16_t_s_s(((*g_156) , (g_93[1] , 0x42D6L)), g_155[0].f3)), 0xDC1AFD6CL)));
                return p_17.f0;
            }
            /* Changes state while testing: l_280 takes the low byte of p_17.f0, and *g_142 is
               XOR-ed with the product. OR-ing g_33 with 0 leaves its value as it was. A zero
               p_17.f3 is handled by the division helper. */
            if ((safe_lshift_func_uint8_t_u_s(((((l_272[2].f1 , g_12[0]) || ((g_155[0].f0 & (l_280 = p_17.f0)) == (*l_256))) ^ l_272[2].f3) > ((**l_143) ^= (safe_mul_func_int8_t_s_s(((safe_div_func_uint64_t_u_u(((safe_mul_func_int16_t_s_s(((g_155[0].f2 > 6UL) & ((((*l_157) |= 0UL) > l_272[2].f1) , g_39)), g_83.f1)) > l_287), p_17.f3)) < g_39), 255UL)))), g_268)))
            { 
                const int32_t *l_289[1];
                const int32_t **l_288 = &l_289[0];
                int i;
                for (i = 0; i < 1; i++)
                    l_289[i] = &g_155[0].f0;
                (*l_288) = g_172[0];
                (*l_143) = g_142;
                (*g_142) = (safe_add_func_int16_t_s_s(0xA86EL, p_17.f0));
                g_292--;
            }
            else
            { 
                int16_t *l_298[4];
                uint8_t **l_301 = &l_153[1];
                uint8_t ***l_300 = &l_301;
                int32_t l_305 = 0xB437FCC7L;
                int i;
                for (i = 0; i < 4; i++)
                    l_298[i] = &l_167;
                (*g_142) = ((((safe_sub_func_uint8_t_u_u(((((((*l_162) = (((g_86 = l_297) , &l_143) != &l_245[3])) , (void*)0) != (void*)0) < (&g_48 != (((+p_17.f2) <= l_272[2].f2) , ((*l_300) = &g_48)))) || (-3L)), 0x63L)) > p_17.f0) < (-5L)) == l_280);
                (*g_142) = (safe_unary_minus_func_uint16_t_u(0x7568L));
                /* By this point *g_142 has been stored twice, and the second value stands: the
                   16-bit negation of 0x7568, which is 35480. The first store still counts for its
                   side effects, setting g_86 from l_297 and g_66 to 1. */
                g_308--;
            }
        }
        /* Counts down through 2, 1 and 0, which are also the valid indexes of g_32 used in the
           body. The signed type of g_90 lets it reach -1 and end the loop. */
        for (g_90 = 2; (g_90 >= 0); g_90 -= 1)
        { 
            int8_t l_331 = 0x0EL;
            /* Limited to one pass because l_139 indexes g_172, which has a single element. */
            for (l_139 = 0; (l_139 <= 0); l_139 += 1)
            { 
                uint32_t *l_314 = &l_176[1];
                int32_t l_315 = (-2L);
                int16_t l_320 = 2L;
                int i;
                /* Makes g_311 point at g_88[2] instead of g_83.f0, so later reads through g_311
                   see that counter as a signed value. The struct assignment after it needs
                   func_18's arguments for their stores to l_176[1] and g_32[g_90], although the
                   callee does not use them. */
                g_311 = g_172[l_139];
                (*l_154) = func_18((safe_div_func_uint32_t_u_u(((*l_314) &= p_17.f2), l_315)), (*g_156), ((safe_mod_func_uint32_t_u_u((((*g_142) == (*l_256)) <= (l_320 < ((safe_sub_func_int8_t_s_s(4L, ((safe_div_func_int8_t_s_s(l_320, (g_32[g_90] = (safe_mod_func_uint16_t_u_u((safe_sub_func_uint32_t_u_u(((safe_sub_func_uint8_t_u_u(p_17.f0, 255UL)) , l_331), p_17.f2)), 0x491EL))))) , g_32[1]))) < g_93[0]))), (*l_256))) , l_332), (*g_156), l_333);
            }
        }
    }
    else
    { 
        uint8_t ** const *l_335 = (void*)0;
        int32_t l_341 = 1L;
        int16_t *l_345 = &g_86;
        for (g_90 = 0; (g_90 <= 2); g_90 += 1)
        { 
            uint8_t *l_334[1];
            uint8_t *l_338 = &g_32[0];
            uint8_t ** const l_337 = &l_338;
            uint8_t ** const *l_336[3];
            struct S0 l_342 = {5L,1UL,0x6065E58DAA210499LL,0UL};
            int i;
            for (i = 0; i < 1; i++)
                l_334[i] = &g_32[0];
            for (i = 0; i < 3; i++)
                l_336[i] = &l_337;
        }
        (*g_156) = func_18(((((((p_17.f0 & ((g_155[0].f1 == (safe_mul_func_int16_t_s_s((p_17.f0 & g_155[0].f1), ((*l_345) &= g_308)))) & g_180)) < l_341) , (safe_mul_func_uint16_t_u_u((l_341 , ((safe_div_func_uint32_t_u_u(0x28A69773L, 0x2E34BF77L)) & 0xFCCCF3AA1B837C6DLL)), l_341))) > 0UL) <= p_17.f3) , (*l_256)), (*g_156), (*g_142), p_17, g_83.f2);
    }
    return p_17.f2;
}




/* Returns the same constant struct whatever is passed in. The parameters still matter to callers,
   because evaluating the arguments runs func_26 in one place and updates globals in others.
   Replacing a call with the constant would drop those effects. */
static const struct S0  func_18(int32_t  p_19, struct S0  p_20, int32_t  p_21, struct S0  p_22, uint32_t  p_23)
{ 
    const struct S0 l_138 = {1L,0xF001985D36CA66A3LL,8UL,18446744073709551614UL};
    return l_138;
}




/* Stores 1 in g_32[0], then uses the product with 0x37 as the branch test. The fallthrough result
   is g_78, converted from signed to unsigned: -31745 comes back as 33791 on the call from func_1. */
static uint16_t  func_26(const uint16_t  p_27)
{ 
    uint16_t l_30 = 1UL;
    uint8_t *l_31 = &g_32[0];
    uint32_t l_53 = 0xB6367AFFL;
    int32_t l_55 = 0x815C87E1L;
    uint32_t *l_84[2];
    const int64_t *l_110 = &g_66;
    int i;
    for (i = 0; i < 2; i++)
        l_84[i] = &g_39;
    /* The product is 0x37 * 1, or 55, so the first branch is selected. The assignment inside the
       argument is also what changes g_32[0] from 0x92 to 1. */
    if ((safe_mul_func_int8_t_s_s(0x37L, ((*l_31) = l_30))))
    { 
        uint32_t *l_38 = &g_39;
        uint8_t *l_46 = (void*)0;
        uint8_t **l_47[2];
        int32_t l_51 = (-1L);
        uint16_t *l_52 = &g_33;
        int32_t *l_54[1];
        int32_t **l_56 = &l_54[0];
        int i;
        for (i = 0; i < 2; i++)
            l_47[i] = &l_46;
        for (i = 0; i < 1; i++)
            l_54[i] = (void*)0;
        /* Conversion to uint16_t makes this 65535, and the OR inside the next expression cannot
           change it, since all bits are already set. */
        g_33 = (-1L);
        /* Kept for its side effects: g_39 becomes 4294967295 and g_48 becomes null. The shift
           count l_51 is -1, so the helper returns p_27 as it is; for p_27 equal to g_12[0] the XOR
           is 0, the comparison with -1 fails, and the divisor is 0, which the division helper
           accepts. The trailing && 0L turns the quotient into 0, so l_55 ends up 0. */
        l_55 = (safe_add_func_int8_t_s_s((((void*)0 == &g_32[0]) > p_27), ((safe_div_func_uint32_t_u_u(((*l_38) = 4294967295UL), ((safe_lshift_func_int8_t_s_s(((g_12[0] ^ (safe_lshift_func_uint16_t_u_s(p_27, ((((safe_sub_func_uint64_t_u_u(((g_48 = l_46) != ((p_27 != (safe_lshift_func_uint16_t_u_u(((*l_52) |= ((l_51 , p_27) | l_51)), 9))) , &g_32[0])), l_53)) , p_27) || p_27) , l_51)))) == (-1L)), 0)) & p_27))) && 0L)));
        (*l_56) = &l_55;
    }
    else
    { 
        int32_t *l_57 = &l_55;
        int32_t l_58 = (-2L);
        int32_t l_59[3];
        int32_t *l_60 = &l_59[0];
        int32_t *l_61 = &l_59[0];
        int32_t *l_62 = &l_55;
        int32_t *l_63 = &l_55;
        int32_t *l_64 = &l_58;
        int32_t *l_65[2];
        uint64_t l_129 = 1UL;
        int i;
        for (i = 0; i < 3; i++)
            l_59[i] = 0x184BF4D8L;
        for (i = 0; i < 2; i++)
            l_65[i] = &l_59[0];
        /* Unsigned decrement, so a value of 0 wraps to 4294967295. */
        g_67--;
        /* l_60 and l_61 both point at l_59[0], so the XOR is 0 and control passes to the else
           branch, which returns g_86. */
        if (((*l_61) ^ (*l_60)))
        { 
            uint16_t *l_77 = (void*)0;
            int64_t *l_82[4];
            uint32_t **l_85 = &l_84[1];
            uint32_t *l_87 = &g_88[2];
            int32_t l_91[3];
            uint16_t *l_98 = (void*)0;
            uint16_t *l_99 = &l_30;
            int8_t *l_107[1];
            int16_t *l_127 = (void*)0;
            int16_t *l_128 = &g_78;
            int i;
            for (i = 0; i < 4; i++)
                l_82[i] = (void*)0;
            for (i = 0; i < 3; i++)
                l_91[i] = 0x9AB163B6L;
            for (i = 0; i < 1; i++)
                l_107[i] = &g_90;
            /* The left side of the last comparison is 0 or 1, below l_53, so the condition holds
               and g_93[0] is incremented. Evaluating it also updates g_78, l_55, g_66 and g_88[2]. */
            if (((((safe_mul_func_uint16_t_u_u((g_78 ^= (+(safe_lshift_func_int16_t_s_u((safe_mod_func_uint32_t_u_u((p_27 < (l_55 = (0xA798D66773301997LL && g_33))), (0x775BL && g_39))), 5)))), (((p_27 ^ ((((*l_87) = (safe_rshift_func_int8_t_s_u(((((((((g_66 &= (!p_27)) , ((g_83 , ((*l_85) = l_84[0])) == &g_39)) <= 0x6E72L) <= p_27) | g_39) , p_27) , g_12[1]) & g_86), 6))) , 0xA85175EFL) ^ g_83.f2)) ^ p_27) , g_66))) < g_83.f1) && 4L) < l_53))
            { 
                int32_t l_89 = 0L;
                int32_t l_92 = 4L;
                ++g_93[0];
            }
            else
            { 
                g_83.f0 |= p_27;
                (*l_63) = l_91[0];
            }
            if ((safe_sub_func_uint16_t_u_u((++(*l_99)), (g_39 != (safe_lshift_func_int16_t_s_u(((*l_128) |= (+(safe_mod_func_uint32_t_u_u(p_27, ((*l_57) ^= ((g_90 = 1L) & (safe_sub_func_int64_t_s_s(((l_110 == &g_66) , (safe_mod_func_int8_t_s_s((safe_add_func_uint64_t_u_u((1L & ((safe_mod_func_uint16_t_u_u(((safe_mul_func_uint8_t_u_u((safe_mod_func_int64_t_s_s(((safe_rshift_func_uint8_t_u_u(((*l_31)--), ((g_83 , ((safe_div_func_int32_t_s_s(0xEFF9D668L, 0xB47FCA77L)) <= 251UL)) || 0xE6L))) >= g_83.f3), 18446744073709551614UL)), (-1L))) , p_27), 8L)) , 0x473EL)), 0L)), (-5L)))), p_27)))))))), l_129))))))
            { 
                g_130--;
            }
            else
            { 
                struct S0 *l_133 = (void*)0;
                struct S0 **l_134 = &l_133;
                (*l_134) = l_133;
                return g_33;
            }
        }
        else
        { 
            return g_86;
        }
    }
    return g_78;
}





/* Runs the computation once and then hashes the resulting globals. The CRC depends on the order in
   which values are fed in, so moving, adding or removing a transparent_crc call changes the
   checksum even when the computed values are the same. */
int main (void)
{
    int i;
    /* Zero keeps the per-variable output quiet; a nonzero value makes the index lines below print
       and helps to find the first global that differs between two builds. */
    int print_hash_value = 0;
    platform_main_begin();
    /* The CRC lookup table has to be filled before the first transparent_crc call uses it. */
    crc32_gentab();
    func_1();
    /* Arrays are hashed element by element, with bounds that repeat the declared sizes; a resized
       global needs its loop here changed too. */
    for (i = 0; i < 3; i++)
    {
        transparent_crc(g_12[i], "g_12[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    for (i = 0; i < 3; i++)
    {
        transparent_crc(g_32[i], "g_32[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_33, "g_33", print_hash_value);
    transparent_crc(g_39, "g_39", print_hash_value);
    transparent_crc(g_66, "g_66", print_hash_value);
    transparent_crc(g_67, "g_67", print_hash_value);
    transparent_crc(g_78, "g_78", print_hash_value);
    /* Structs are hashed by field rather than as raw bytes, so the checksum does not depend on
       layout or padding. Pointer globals such as g_142 are left out, because addresses can differ
       from run to run. */
    transparent_crc(g_83.f0, "g_83.f0", print_hash_value);
    transparent_crc(g_83.f1, "g_83.f1", print_hash_value);
    transparent_crc(g_83.f2, "g_83.f2", print_hash_value);
    transparent_crc(g_83.f3, "g_83.f3", print_hash_value);
    transparent_crc(g_86, "g_86", print_hash_value);
    for (i = 0; i < 3; i++)
    {
        transparent_crc(g_88[i], "g_88[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_90, "g_90", print_hash_value);
    for (i = 0; i < 3; i++)
    {
        transparent_crc(g_93[i], "g_93[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_130, "g_130", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_155[i].f0, "g_155[i].f0", print_hash_value);
        transparent_crc(g_155[i].f1, "g_155[i].f1", print_hash_value);
        transparent_crc(g_155[i].f2, "g_155[i].f2", print_hash_value);
        transparent_crc(g_155[i].f3, "g_155[i].f3", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_180, "g_180", print_hash_value);
    transparent_crc(g_248, "g_248", print_hash_value);
    /* Constant and untouched globals are included as well, so a stray write into one of them would
       also change the checksum. */
    transparent_crc(g_268, "g_268", print_hash_value);
    transparent_crc(g_269, "g_269", print_hash_value);
    transparent_crc(g_292, "g_292", print_hash_value);
    transparent_crc(g_303, "g_303", print_hash_value);
    for (i = 0; i < 4; i++)
    {
        transparent_crc(g_304[i], "g_304[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_306, "g_306", print_hash_value);
    transparent_crc(g_307, "g_307", print_hash_value);
    transparent_crc(g_308, "g_308", print_hash_value);
    transparent_crc(g_421, "g_421", print_hash_value);
    transparent_crc(g_460, "g_460", print_hash_value);
    transparent_crc(g_468, "g_468", print_hash_value);
    transparent_crc(g_519, "g_519", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_522[i], "g_522[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_528, "g_528", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_531[i], "g_531[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_532, "g_532", print_hash_value);
    transparent_crc(g_534, "g_534", print_hash_value);
    transparent_crc(g_535, "g_535", print_hash_value);
    transparent_crc(g_537, "g_537", print_hash_value);
    transparent_crc(g_608, "g_608", print_hash_value);
    /* The XOR with 0xFFFFFFFF is the usual final inversion of CRC-32. It belongs after the last
       transparent_crc call, because the running context must stay uninverted while values are
       being added. */
    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);
    return 0;
}

/************************ statistics *************************
XXX max struct depth: 1
breakdown:
   depth: 0, occurrence: 136
   depth: 1, occurrence: 6
XXX total union variables: 0

XXX max expression depth: 35
breakdown:
   depth: 1, occurrence: 126
   depth: 2, occurrence: 20
   depth: 3, occurrence: 4
   depth: 5, occurrence: 2
   depth: 6, occurrence: 1
   depth: 7, occurrence: 1
   depth: 10, occurrence: 1
   depth: 15, occurrence: 1
   depth: 17, occurrence: 2
   depth: 18, occurrence: 2
   depth: 19, occurrence: 1
   depth: 20, occurrence: 2
   depth: 21, occurrence: 1
   depth: 22, occurrence: 2
   depth: 24, occurrence: 1
   depth: 25, occurrence: 2
   depth: 26, occurrence: 1
   depth: 28, occurrence: 4
   depth: 30, occurrence: 1
   depth: 31, occurrence: 1
   depth: 35, occurrence: 1

XXX total number of pointers: 126

XXX times a variable address is taken: 120
XXX times a pointer is dereferenced on RHS: 57
breakdown:
   depth: 1, occurrence: 50
   depth: 2, occurrence: 6
   depth: 3, occurrence: 1
XXX times a pointer is dereferenced on LHS: 82
breakdown:
   depth: 1, occurrence: 77
   depth: 2, occurrence: 4
   depth: 3, occurrence: 1
XXX times a pointer is compared with null: 11
XXX times a pointer is compared with address of another variable: 3
XXX times a pointer is compared with another pointer: 2
XXX times a pointer is qualified to be dereferenced: 1112

XXX max dereference level: 4
breakdown:
   level: 0, occurrence: 0
   level: 1, occurrence: 186
   level: 2, occurrence: 48
   level: 3, occurrence: 9
   level: 4, occurrence: 6
XXX number of pointers point to pointers: 38
XXX number of pointers point to scalars: 84
XXX number of pointers point to structs: 4
XXX percent of pointers has null in alias set: 28.6
XXX average alias set size: 1.15

XXX times a non-volatile is read: 454
XXX times a non-volatile is write: 257
XXX times a volatile is read: 0
XXX    times read thru a pointer: 0
XXX times a volatile is write: 0
XXX    times written thru a pointer: 0
XXX times a volatile is available for access: 0
XXX percentage of non-volatile access: 100

XXX forward jumps: 0
XXX backward jumps: 1

XXX stmts: 113
XXX max block depth: 3
breakdown:
   depth: 0, occurrence: 16
   depth: 1, occurrence: 21
   depth: 2, occurrence: 31
   depth: 3, occurrence: 45

XXX percentage a fresh-made variable is used: 18.9
XXX percentage an existing variable is used: 81.1
********************* end of statistics **********************/

