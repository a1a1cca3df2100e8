/*
 * This is a RANDOMLY GENERATED PROGRAM.
 *
 * Generator: csmith 2.3.0
 * Git version: 30dccd7
 * Options:   --seed 12 --no-argc --max-funcs 5 --max-block-depth 3 --max-array-dim 1 --max-array-len-per-dim 4 --max-struct-fields 4 --no-bitfields --no-volatiles --quiet -o cs12.c
 * Seed:      12
 */

#include "csmith.h"


/* Runs one fixed chain of nested calls over file-scope integers and pointers, then folds the
   integers into a CRC, so two builds that compute alike report the same checksum. main sets up the
   CRC table, calls func_1 once and hashes the globals; func_1's return value is dropped, so
   results count only through those globals. Inside func_1 one expression runs func_29, func_25,
   func_10 and func_4 in that order, each using pointers or globals left by the one before.
   Arithmetic that could overflow, divide by zero or shift too far goes through the safe_ helpers.
   Any change to a start value, a width or the order of stores can change the checksum. */
static long __undefined;


/* Both members share storage, so a store to f1 overwrites bytes of f0 and the pointer must not be
   followed afterwards. The initializer {0} sets the first member, which makes f0 a null pointer. */
union U0 {
   int8_t * f0;
   int16_t  f1;
};


/* func_10 receives this by value, so its writes to p_11.f1 stay in the copy. Only stores through
   &g_16.f1, as func_1 and func_4 set up, reach this object. It is not hashed in main, so such a
   store shows only if a hashed value depends on it. */
static union U0 g_16 = {0};
static uint8_t g_22 = 0xF8L;
static int32_t g_36 = 0x0E7AD53AL;
static int32_t g_40 = 0xDEC995F7L;
/* Starts null and is what g_85 points to. Reading *g_85 is therefore valid and gives null, but a
   second dereference would go through a null pointer. */
static int8_t **g_45 = (void*)0;
/* Has one element, so every index must be 0. The loops that use g_53 or p_12 as the index keep to
   this by stopping after 0. */
static int32_t g_47[1] = {1L};
static int8_t g_53 = (-1L);
static uint64_t g_69 = 0x626AECE01153AA9BLL;
static int16_t g_73 = 0x2C10L;
static int8_t ***g_85 = &g_45;
static uint64_t g_99 = 1UL;
/* Nothing assigns this, so it stays null. func_1 compares the pointer returned by func_25 with it,
   and the two are equal when a null pointer was passed down. */
static uint8_t *g_128 = (void*)0;
static int32_t g_151 = 0L;
/* Start of a chain of pointers that all end at g_53: g_188 points here, g_187 to g_188 and g_186
   to g_187. So *g_189, **g_188, ***g_187 and ****g_186 read and write the same byte. The const in
   the outer types stops a change of g_189 through the chain, not a change of g_53. */
static int8_t *g_189 = &g_53;
static int8_t * const *g_188 = &g_189;
static int8_t * const **g_187 = &g_188;
static int8_t * const ***g_186 = &g_187;
static int8_t * const ****g_185[1] = {&g_186};
static int64_t g_191 = (-9L);
static uint32_t g_197[3] = {6UL,6UL,6UL};
static uint32_t g_199 = 9UL;
static uint64_t g_208[1] = {18446744073709551615UL};
/* Every element of g_212 holds the address of this pointer, so **g_212[i] and *g_213 both mean
   g_151 at the start. Setting g_213 to null or to another object changes what all those paths
   reach at once. */
static int32_t *g_213 = &g_151;
static int32_t **g_212[4] = {&g_213,&g_213,&g_213,&g_213};
static int64_t g_228[2] = {0xE9F7B3F3958A3B07LL,0xE9F7B3F3958A3B07LL};
static uint64_t g_232 = 0UL;
static uint16_t g_352 = 0x3B05L;
static int8_t ****g_360 = &g_85;
static uint32_t g_373 = 4294967295UL;
static int32_t g_433 = 0x6DCEA92AL;
static int32_t g_434 = 0x26BAF50EL;
static const uint8_t g_453 = 0xE9L;
static uint8_t g_456 = 0x44L;
static uint8_t g_484 = 1UL;
static uint8_t g_487 = 0UL;
static uint16_t g_532 = 0xE538L;
static const int32_t * const *g_568 = (void*)0;
static int16_t g_613 = 0x8A8EL;
static const uint16_t g_646 = 0x2468L;
/* Points at g_99 just as l_129 in func_1 does, so a store through either one changes the hashed
   g_99. */
static uint64_t *g_668 = &g_99;
static uint64_t *g_670[1] = {&g_69};
static int8_t ** const * const g_676 = (void*)0;
static int8_t ** const * const *g_675 = &g_676;
static int8_t ** const * const **g_674 = &g_675;
static uint64_t ***g_679 = (void*)0;



static uint32_t  func_1(void);
static int64_t  func_4(int8_t * p_5, int64_t  p_6, uint32_t  p_7, int8_t * p_8, int8_t * p_9);
static int8_t * func_10(union U0  p_11, uint64_t  p_12, int8_t * p_13, uint32_t  p_14, int64_t  p_15);
static uint8_t * func_25(const uint32_t  p_26, uint8_t * p_27, uint32_t  p_28);
static uint8_t * func_29(uint8_t * p_30, int32_t  p_31, union U0  p_32);





/* Works through side effects on the globals. With the start values here the large condition is
   nonzero, the first branch is taken, and the function returns from inside the g_53 loop. */
static uint32_t  func_1(void)
{ 
    int64_t l_19 = 0L;
    /* Stays null and serves as p_30 for func_29, p_13 for func_10 and p_8 and p_9 for func_4. It
       also comes back through func_29 and func_25 unchanged, which makes l_21 null after the big
       condition. */
    uint8_t *l_20 = (void*)0;
    uint8_t *l_21 = &g_22;
    union U0 l_33[3] = {{0},{0},{0}};
    uint32_t l_111 = 0xC446C13AL;
    uint64_t *l_129 = &g_99;
    /* This is 2^64 - 4, and each use converts it differently: as p_15 and p_6 it becomes -4, as
       p_14 it becomes 0xFFFFFFFC, and as func_1's return value it is also cut to 0xFFFFFFFC. */
    uint64_t l_130 = 18446744073709551612UL;
    int32_t l_369[1];
    int8_t ** const l_382 = &g_189;
    const uint32_t l_428 = 0xC1EEBF1BL;
    uint32_t l_485 = 0x68ECCA2DL;
    int16_t l_526[4] = {4L,4L,4L,4L};
    int32_t l_535 = 0x39630268L;
    int8_t *****l_542 = (void*)0;
    uint8_t l_609 = 0UL;
    uint8_t l_612 = 1UL;
    uint16_t l_659 = 0UL;
    int32_t *l_685[1];
    uint8_t l_710 = 248UL;
    int i;
    for (i = 0; i < 1; i++)
        l_369[i] = 5L;
    for (i = 0; i < 1; i++)
        l_685[i] = &g_40;
    /* The comma after ++(*l_21) orders the work: g_22 goes from 0xF8 to 0xF9 before func_29 and
       func_25 run and before l_21 is replaced. g_99 then takes the new g_22, 249, before func_10
       reads it. The result of func_4 is discarded by a comma in favour of l_130, so the comparison
       gives 1. Multiplying 1 by g_228[1] cut to 16 bits, 0x3B07, stores 15111 in g_151 through
       g_213. That is nonzero, so the first branch follows. */
    if (((*g_213) = (safe_mul_func_uint16_t_u_u((0xAC70C309L <= (func_4(func_10(g_16, ((*l_129) = ((safe_sub_func_int32_t_s_s((l_19 & ((++(*l_21)) , (((l_21 = func_25(g_22, func_29((g_22 , ((g_22 >= g_22) , l_20)), l_19, l_33[2]), l_111)) != g_128) <= l_111))), l_19)) , g_22)), l_20, l_130, l_130), l_130, g_208[0], l_20, l_20) , l_130)), g_228[1]))))
    { 
        int8_t ****l_361[1];
        int32_t l_364 = 0x5EE55107L;
        int32_t l_376[2];
        int32_t l_381 = 0x6CE9E952L;
        int16_t *l_393 = &g_16.f1;
        int64_t l_394 = 0x7063272226A998CCLL;
        int8_t **l_425[3];
        union U0 l_431 = {0};
        union U0 *l_494 = &l_431;
        union U0 * const *l_493 = &l_494;
        uint32_t *l_519 = &g_197[0];
        int32_t l_520 = 6L;
        uint32_t l_540 = 0x59539614L;
        uint16_t l_611 = 1UL;
        int i;
        for (i = 0; i < 1; i++)
            l_361[i] = &g_85;
        for (i = 0; i < 2; i++)
            l_376[i] = 0x0A179D6CL;
        for (i = 0; i < 3; i++)
            l_425[i] = &g_189;
        /* Runs 28 times, for 9 to 36, and leaves g_199 at 37, replacing the 1 that func_10 stored.
           The XOR changes nothing, because 0x32 shifted right by 7 is 0, so g_151 stays 15111. */
        for (g_199 = 9; (g_199 <= 36); ++g_199)
        { 
            (*g_213) ^= (safe_rshift_func_uint8_t_u_s(0x32L, 7));
        }
        /* g_53 is both the counter and the index into g_47, so it must stay 0 in the body. It is
           also the divisor read through g_189: the safe_ division by 0 hands back its left
           operand, the low byte 7 of l_364. The pointers g_360 and l_361[0] are equal, giving 0,
           and 0 == 7 stores 0 in g_352. */
        for (g_53 = 0; (g_53 <= 0); g_53 += 1)
        { 
            uint16_t *l_351[1];
            int32_t l_354 = (-8L);
            /* Aims at the local union array, so the 4 stored through it changes l_33[2] and leaves
               g_16 alone. */
            int16_t *l_359 = &l_33[2].f1;
            /* Writing through this replaces g_213 itself, not the integer it points to. The
               assignment below ends in a comma and a null pointer, so from then on *g_213 and
               **g_212[i] must not be read. */
            int32_t **l_365 = &g_213;
            int i;
            for (i = 0; i < 1; i++)
                l_351[i] = &g_352;
            (*l_365) = (((g_47[g_53] , ((safe_add_func_uint16_t_u_u((g_47[g_53] = g_47[0]), (!g_191))) < l_354)) != ((safe_rshift_func_int16_t_s_s(1L, ((*l_359) = 4L))) != (g_352 = (((g_360 = &g_85) != l_361[0]) == (safe_div_func_int8_t_s_s(l_364, (*g_189))))))) , (void*)0);
            /* g_99 is unsigned and 64 bits wide, so -28 becomes 18446744073709551588. That is not
               <= 24, so the body is skipped, g_373 keeps its value, and g_99 keeps the large
               number for the checksum. */
            for (g_99 = (-28); (g_99 <= 24); ++g_99)
            { 
                int32_t *l_368 = &g_47[0];
                int32_t *l_370 = (void*)0;
                int32_t *l_371 = &l_364;
                int32_t *l_372[1];
                int i;
                for (i = 0; i < 1; i++)
                    l_372[i] = &l_354;
                g_373++;
                l_376[0] &= (*l_371);
            }
            /* Leaves func_1 in the first pass, before g_53 is stepped, so main hashes g_53 as 0. */
            return l_130;
        }
        /* l_382 and **g_186 both hold the address of g_189, so their inequality is 0 and so is the
           shift count. g_16.f1 therefore receives the low byte of g_197[0]: 6112 is 0x17E0, which
           gives 224. */
        if ((safe_mul_func_int16_t_s_s(((((((((((*l_393) = (safe_rshift_func_uint8_t_u_s(g_197[0], (((l_111 ^ ((void*)0 == l_361[0])) || l_381) && (l_382 != ((safe_mod_func_int16_t_s_s(((safe_add_func_int64_t_s_s(((((((*g_187) == ((safe_lshift_func_uint16_t_u_s((safe_mul_func_uint16_t_u_u((((safe_mod_func_int8_t_s_s(((((void*)0 != &g_73) <= g_69) != 0xC4L), 0x0FL)) == l_130) == g_53), g_228[1])), l_376[0])) , l_382)) , g_199) < l_381) == g_373) < l_130), g_232)) , l_130), 65534UL)) , (**g_186))))))) >= 0UL) & l_369[0]) || l_394) | g_69) , g_151) < 0x87CA8DFEL) ^ l_376[0]) >= 0x3EL), 0x17BEL)))
        { 
            uint16_t l_402 = 0x1F37L;
            int8_t **l_426 = &g_189;
            int32_t l_430[2];
            uint64_t l_432 = 0xF7487D3886A77335LL;
            const uint8_t *l_452 = &g_453;
            int32_t **l_470 = &g_213;
            int64_t l_486[4];
            int16_t l_488[3];
            int32_t *l_521 = &l_430[1];
            int64_t *l_527 = (void*)0;
            int64_t *l_528 = &l_486[1];
            int i;
            for (i = 0; i < 2; i++)
                l_430[i] = 0xBF3CD4C0L;
            for (i = 0; i < 4; i++)
                l_486[i] = (-1L);
            for (i = 0; i < 3; i++)
                l_488[i] = 0L;
            /* Counts -17, -16, -15, -14 and would end with g_53 at -13. A break leaves it at the
               value of that pass, and later reads through g_189 see whichever value remains. */
            for (g_53 = (-17); (g_53 > (-13)); g_53++)
            { 
                int64_t *l_414 = &g_228[1];
                uint32_t l_424 = 0xCB6DA8DDL;
                uint16_t *l_427 = &g_352;
                int32_t *l_429[4] = {&l_364,&l_364,&l_364,&l_364};
                uint8_t *l_437 = &g_22;
                uint8_t *l_454 = (void*)0;
                uint8_t *l_455 = &g_456;
                uint32_t *l_467 = &g_197[0];
                int32_t ***l_471 = &g_212[3];
                uint8_t *l_483 = &g_484;
                int i;
                /* No && or || occurs here, so every nested store takes place. l_432 masked with
                   g_73 cannot be larger than l_432, so the comparison stores 0 in g_99 and the XOR
                   with that 0 leaves g_433 as it was. g_228[1] receives l_402, which is 7991. */
                g_434 = (safe_div_func_int64_t_s_s((+(((l_402 < ((g_433 ^= ((*l_129) = (((((((l_430[1] &= (safe_mul_func_int16_t_s_s((((*l_427) = (safe_mul_func_int16_t_s_s(g_151, (safe_add_func_int32_t_s_s((((safe_mul_func_int16_t_s_s((safe_rshift_func_int8_t_s_u(l_369[0], 2)), (~((*l_414) = l_402)))) | l_402) | l_402), ((((safe_unary_minus_func_uint32_t_u(g_36)) , g_208[0]) , (safe_div_func_int16_t_s_s(((safe_mod_func_int8_t_s_s(((((((safe_div_func_int32_t_s_s(((safe_sub_func_int16_t_s_s(((g_16 , g_352) < g_36), l_424)) == g_53), g_352)) , 0x30967E6AB817C311LL) ^ g_47[0]) , l_425[1]) != l_426) == 9UL), l_376[1])) != (*g_213)), 0x3FCBL))) != l_130)))))) <= 0xAAF6L), l_428))) ^ g_36) != 0xB8L) , l_431) , l_432) & g_73) > l_432))) <= g_69)) <= l_402) , g_232)), l_432));
                if (l_376[0])
                    break;
                /* The right side of || is evaluated only when the increment wraps g_22 from 255 to
                   0. For any other value, such as 249 going to 250, g_36 is just XORed with 1, and
                   none of the stores on the right, including the new targets for g_213 and
                   g_212[3], take place. */
                g_36 ^= ((++(*l_437)) || (g_487 = (((((safe_rshift_func_uint16_t_u_u((safe_sub_func_int16_t_s_s(((((((safe_mul_func_uint8_t_u_u((safe_mul_func_int8_t_s_s((((((safe_div_func_uint64_t_u_u(((safe_div_func_uint8_t_u_u((l_364 = (l_376[0] &= ((*l_455) = (l_452 != &g_453)))), (((safe_div_func_int16_t_s_s((safe_div_func_int64_t_s_s((+((!(safe_add_func_int16_t_s_s((safe_add_func_uint8_t_u_u(((l_430[1] != (((*l_467) = ((void*)0 == &l_369[0])) , (safe_add_func_uint16_t_u_u(((l_470 == ((*l_471) = &g_213)) < (safe_lshift_func_uint16_t_u_u((safe_lshift_func_uint8_t_u_u(((g_373 = (g_199 = (((*l_483) = (safe_mul_func_int16_t_s_s((safe_rshift_func_int16_t_s_s(((((*l_467) = (~(safe_add_func_uint64_t_u_u((g_228[1] < (((((*l_470) = &g_434) == &g_47[0]) >= (-1L)) , (**l_470))), g_47[0])))) < l_394) <= (-7L)), 11)), 7UL))) || l_428))) ^ 0xBF3F2D43L), g_151)), 12))), 0xD6B7L)))) <= g_453), 0xD7L)), g_434))) > g_47[0])), g_228[0])), g_208[0])) >= g_232) , 0x11L))) < 0UL), g_208[0])) , 1L) != l_485) >= 0x031F29B8L) , 0x32L), l_381)), (**g_188))) , (void*)0) == &g_352) ^ l_486[2]) < 0L) , (***l_471)), g_434)), g_99)) != 0xE01E494CL) ^ g_352) == l_19) > g_151)));
                (***l_471) = l_488[1];
            }
            (*l_521) = (l_369[0] || (((safe_mul_func_uint16_t_u_u(g_99, 1L)) , (l_520 &= (((g_456++) == ((void*)0 == l_493)) | (((l_364 &= ((safe_sub_func_uint8_t_u_u(((((**l_470) = (((safe_div_func_int64_t_s_s(((((safe_add_func_int16_t_s_s((((((safe_mul_func_uint16_t_u_u((l_369[0] = (safe_lshift_func_int16_t_s_s((safe_mul_func_uint16_t_u_u((g_487 || ((*l_393) |= ((g_453 & (safe_sub_func_uint16_t_u_u(((safe_mod_func_uint8_t_u_u((safe_add_func_int64_t_s_s((safe_rshift_func_int8_t_s_s((((**g_188) = (safe_mul_func_uint16_t_u_u((safe_sub_func_uint16_t_u_u((l_376[0] & (0x2398L != l_130)), 1L)), l_130))) != (**l_470)), 5)), l_369[0])), g_232)) < g_208[0]), g_47[0]))) ^ 0xE1L))), 5UL)), 13))), 0x63FFL)) >= 0xBF82L) < 1L) ^ (-1L)) == (*g_213)), g_352)) <= l_111) , 0x48CB26E2L) < 0x5BB55210L), l_376[0])) ^ g_197[0]) && 0L)) , (void*)0) == l_519), 0xE6L)) < 255UL)) , l_369[0]) > l_394)))) >= g_484));
            /* l_526[2] is 4 and is not changed, so the || ends there without reading *g_213, and
               bit 0 of l_520 is set. The divisor is the value left in g_228[0] by the &=; the
               safe_ helper covers the case where it is 0. */
            if ((safe_div_func_int64_t_s_s((*l_521), (g_228[0] &= ((*l_528) ^= (safe_lshift_func_int8_t_s_u((*l_521), (l_520 |= (l_526[2] || (*g_213))))))))))
            { 
                int32_t *l_529 = &l_376[0];
                int32_t *l_530 = &l_520;
                int32_t *l_531[1];
                int i;
                for (i = 0; i < 1; i++)
                    l_531[i] = &g_47[0];
                (*l_470) = l_529;
                --g_532;
            }
            else
            { 
                (*l_521) ^= l_535;
                (*l_521) |= (*g_213);
                (**l_470) &= ((*l_426) != (*l_426));
            }
        }
        else
        { 
            int8_t *****l_541 = &l_361[0];
            const int32_t l_551 = 0x7EE7266BL;
            int32_t ***l_560 = &g_212[0];
            int64_t *l_561 = &l_19;
            const union U0 *l_587 = &l_431;
            uint32_t l_590[3];
            int8_t l_594 = 0xF1L;
            int32_t l_610 = 4L;
            int32_t l_614[2];
            int i;
            for (i = 0; i < 3; i++)
                l_590[i] = 0x2A82DE67L;
            for (i = 0; i < 2; i++)
                l_614[i] = 0L;
            for (g_151 = 7; (g_151 < 14); g_151++)
            { 
                /* Leaves in the first pass, so the function returns 7 and g_151 holds 7 as well. */
                return g_151;
            }
            if (((safe_sub_func_int8_t_s_s(l_540, (&l_394 == (((l_541 = &g_360) != (l_542 = &g_360)) , (void*)0)))) || (g_484 | (safe_mul_func_int16_t_s_s((safe_sub_func_int64_t_s_s(((*l_561) = ((((g_47[0] != (safe_div_func_uint64_t_u_u((safe_sub_func_uint8_t_u_u(l_551, ((safe_rshift_func_int16_t_s_u(((*l_393) = (safe_add_func_int8_t_s_s((safe_div_func_uint32_t_u_u((++(*l_519)), ((l_560 != (void*)0) , l_428))), 2L))), g_487)) , (***l_560)))), g_532))) ^ 0UL) ^ g_208[0]) ^ l_526[0])), (***l_560))), l_364)))))
            { 
                const int32_t * const **l_569 = &g_568;
                int32_t *l_578 = &g_433;
                int32_t **l_577 = &l_578;
                (***l_560) ^= 0x330A7F29L;
                /* The jump and the fall-through both arrive at the statement under the label, so
                   l_520 does not change what runs next. */
                if (l_520)
                    goto lbl_576;
lbl_576:
                (*g_213) = (safe_mod_func_int32_t_s_s((safe_div_func_uint32_t_u_u(g_433, (safe_mul_func_uint8_t_u_u(248UL, (((*l_569) = g_568) != (void*)0))))), ((((g_16 , (l_376[1] & ((****g_186) &= ((safe_mod_func_uint16_t_u_u((safe_rshift_func_uint8_t_u_u(l_540, 0)), (safe_mod_func_uint8_t_u_u(0xCFL, ((&l_376[0] != (void*)0) && l_369[0]))))) && g_453)))) != (*g_213)) , g_434) , 0x8EC1ED4AL)));
                (*l_577) = ((**l_560) = (**l_560));
            }
            else
            { 
                const uint32_t *l_579 = &g_199;
                int32_t l_580[1];
                int32_t l_581 = 0L;
                const union U0 **l_588 = (void*)0;
                const union U0 **l_589 = &l_587;
                uint16_t *l_591[4];
                int32_t l_592 = 0L;
                int32_t *l_593[2];
                int i;
                for (i = 0; i < 1; i++)
                    l_580[i] = 0xDF9B02AEL;
                for (i = 0; i < 4; i++)
                    l_591[i] = &g_532;
                for (i = 0; i < 2; i++)
                    l_593[i] = &l_369[0];
                (*g_213) = ((void*)0 != l_579);
                if (g_484)
                    goto lbl_582;
lbl_582:
                (***l_560) = (l_581 &= l_580[0]);
                l_594 |= (safe_mod_func_int16_t_s_s((safe_add_func_uint64_t_u_u((((((*l_589) = l_587) == (void*)0) , (g_487 < (((***g_187) == (((***l_560) = l_590[1]) , (-6L))) , g_47[0]))) , g_47[0]), ((l_376[0] != l_592) < g_197[2]))), g_487));
                (**l_560) = &l_376[1];
            }
            for (l_381 = (-8); (l_381 <= 8); l_381++)
            { 
                int32_t *l_608[3];
                int i;
                for (i = 0; i < 3; i++)
                    l_608[i] = &g_434;
                /* The constant on the left of || is nonzero, so nothing to its right is evaluated:
                   l_612, l_611, l_610 and l_609 keep their values and l_614[1] only gains bit 0. */
                l_614[1] |= (0xC202DD89L || ((safe_div_func_int32_t_s_s(((safe_add_func_int8_t_s_s((***l_560), ((((g_69 == (((g_53 && (0x9FE74D23L > ((safe_rshift_func_uint8_t_u_s((l_612 ^= (safe_rshift_func_uint16_t_u_s((((***l_560) , &g_228[0]) == (((l_611 = ((0xACA8L >= (safe_div_func_int32_t_s_s((((l_610 = (l_609 ^= (!g_47[0]))) < 0x7CF2D83CL) < 0xB1B3L), g_208[0]))) && (***l_560))) ^ 1UL) , &g_228[1])), 13))), (**g_188))) & g_484))) < g_613) ^ (***l_560))) , l_611) , l_428) || l_369[0]))) != 1UL), 0xC986C118L)) , l_609));
                return g_487;
            }
        }
    }
    else
    { 
        int16_t l_634 = (-4L);
        int64_t *l_645 = &g_228[0];
        uint32_t l_647[2];
        int32_t l_651 = (-1L);
        int32_t l_652 = 0x54A946F4L;
        int32_t l_655 = 4L;
        int32_t l_657[4];
        uint8_t l_673 = 1UL;
        uint64_t ***l_681 = (void*)0;
        uint32_t *l_689 = &l_111;
        int32_t ***l_703 = &g_212[2];
        int32_t *l_709 = &g_151;
        int i;
        for (i = 0; i < 2; i++)
            l_647[i] = 18446744073709551615UL;
        for (i = 0; i < 4; i++)
            l_657[i] = (-5L);
        /* The product with 0 makes g_613 equal to 0. Unless g_36 is also 0, the comparison adds
           nothing and g_228[0] becomes 0xA8E5C578. A remainder by 1 leaves l_369[0] at 0. */
        if ((((safe_sub_func_int32_t_s_s((safe_mul_func_uint8_t_u_u(255UL, (safe_mul_func_int8_t_s_s((**g_188), (safe_sub_func_uint16_t_u_u((safe_mul_func_uint8_t_u_u(((safe_div_func_uint64_t_u_u(((safe_sub_func_int16_t_s_s(((l_369[0] = (safe_mod_func_int64_t_s_s((!((((safe_mod_func_uint32_t_u_u(((void*)0 == &l_111), l_634)) < (safe_rshift_func_uint8_t_u_s(((g_16 , &l_526[1]) == &l_634), 1))) , ((((safe_mul_func_int16_t_s_s(((safe_add_func_int64_t_s_s(((*l_645) = (safe_add_func_uint32_t_u_u(((g_613 = ((safe_mul_func_int8_t_s_s(0L, l_369[0])) && l_634)) == g_36), 0xA8E5C578L))), g_456)) , l_634), 65535UL)) || 0xC6D0L) != 4294967295UL) == 0xAF425CAEBDBC0046LL)) > l_526[0])), 1L))) < l_428), 0x39DCL)) >= g_646), l_647[0])) < g_197[1]), 0x98L)), l_485)))))), g_232)) != g_197[0]) < l_647[0]))
        { 
            int32_t l_650 = 7L;
            int32_t l_656 = 0L;
            int32_t l_658[2];
            uint64_t **l_667[1];
            uint64_t *l_669 = &g_208[0];
            uint8_t *l_671 = (void*)0;
            int8_t l_672 = 0xEBL;
            uint32_t *l_677 = &g_199;
            int32_t ***l_678 = &g_212[2];
            int i;
            for (i = 0; i < 2; i++)
                l_658[i] = (-8L);
            for (i = 0; i < 1; i++)
                l_667[i] = &l_129;
            if (l_634)
            { 
                int32_t *l_648 = &l_369[0];
                int32_t *l_649[4] = {&g_40,&g_40,&g_40,&g_40};
                int32_t l_653 = 0x02C0A2CDL;
                int32_t l_654 = 0x23791C26L;
                int i;
                ++l_659;
                /* Jumps into the else block below, so with g_456 nonzero both halves run: l_659 is
                   incremented and then the statements under lbl_662 follow. With g_456 zero only
                   the increment happens. */
                if (g_456)
                    goto lbl_662;
            }
            else
            { 
lbl_662:
                l_369[0] = l_652;
                (*g_213) = (g_197[1] >= ((safe_sub_func_uint64_t_u_u((safe_add_func_uint64_t_u_u(((g_668 = &l_130) != (g_670[0] = l_669)), g_532)), g_191)) , (((l_671 == &g_456) , (((*g_85) == (void*)0) ^ l_672)) , g_613)));
                (*l_678) = ((l_673 == ((((*l_677) &= ((g_674 = (void*)0) == &g_675)) , (*g_668)) <= l_657[2])) , &g_213);
            }
        }
        else
        { 
            uint64_t ****l_680 = &g_679;
            int32_t *l_682 = (void*)0;
            int32_t **l_683 = &g_213;
            int32_t **l_684[4];
            union U0 *l_696 = &l_33[2];
            union U0 **l_695 = &l_696;
            int32_t ****l_701 = (void*)0;
            int32_t ***l_702 = &g_212[2];
            uint16_t *l_704[2];
            int16_t *l_705 = &l_33[2].f1;
            int16_t *l_706 = &g_16.f1;
            int16_t *l_707 = &g_16.f1;
            int16_t *l_708 = &g_613;
            int i;
            for (i = 0; i < 4; i++)
                l_684[i] = &l_682;
            for (i = 0; i < 2; i++)
                l_704[i] = &l_659;
            l_681 = ((*l_680) = g_679);
            /* Uses the 64-bit l_19 as the counter. The bound of 4 is the length of l_657, so the
               two must be changed together. l_19 is left at 4. */
            for (l_19 = 0; l_19 < 4; l_19 += 1)
            {
                l_657[l_19] = 0L;
            }
            l_685[0] = ((*l_683) = l_682);
            /* This second call of func_25 gets &g_487 and returns it unchanged. That address
               differs from the one in *l_382, so g_99 becomes 1. The two sides compared for g_53
               are the same address, so the |= adds 0. The last comma makes l_709 the pointer found
               through g_212[2], not the computed number. */
            l_709 = ((~(safe_sub_func_int8_t_s_s(((*g_189) |= ((l_689 = &g_197[0]) != &g_197[0])), (+((*l_129) = ((l_33[2] , func_25(g_73, &g_487, (((safe_lshift_func_int16_t_s_s(g_228[0], 6)) >= (safe_lshift_func_uint8_t_u_u(((void*)0 != l_695), (safe_sub_func_int16_t_s_s(((*l_708) &= ((*l_705) = ((g_352 ^= ((((l_702 = &g_212[2]) != l_703) ^ g_99) <= 0L)) ^ g_197[1]))), 7UL))))) >= g_99))) != (*l_382))))))) , (**l_703));
        }
    }
    l_710++;
    return g_199;
}




/* The first statement divides by (null != null) && p_6, which is 0 whatever p_6 is. The safe_
   helper then returns the dividend instead of trapping, and the final || yields 1, which goes to
   g_151 until func_1 overwrites it. p_5 must be readable when p_7 is 0; p_8 and p_9 are not used. */
static int64_t  func_4(int8_t * p_5, int64_t  p_6, uint32_t  p_7, int8_t * p_8, int8_t * p_9)
{ 
    int8_t *** const *l_214 = &g_85;
    uint64_t *l_217[2];
    int32_t l_218 = 0x5B538AD1L;
    int8_t ****l_224[2];
    int8_t *****l_223[1];
    int8_t ****l_225 = &g_85;
    int32_t l_226[1];
    int64_t *l_227[4];
    int32_t l_229 = (-1L);
    int32_t l_242 = 0L;
    int64_t l_263 = (-10L);
    int32_t l_264[4];
    uint64_t l_265 = 0x7C02C53580D671F3LL;
    uint16_t l_301 = 0xD741L;
    uint32_t *l_320[2];
    int32_t l_333 = 0L;
    int32_t *l_337 = &g_47[0];
    uint32_t l_339 = 0x5137F1E0L;
    int i;
    for (i = 0; i < 2; i++)
        l_217[i] = &g_208[0];
    for (i = 0; i < 2; i++)
        l_224[i] = (void*)0;
    for (i = 0; i < 1; i++)
        l_223[i] = &l_224[0];
    for (i = 0; i < 1; i++)
        l_226[i] = 0x4A9A9FA4L;
    for (i = 0; i < 4; i++)
        l_227[i] = &g_228[0];
    for (i = 0; i < 4; i++)
        l_264[i] = 8L;
    for (i = 0; i < 2; i++)
        l_320[i] = &g_197[0];
    (*g_213) = (+((l_229 |= (safe_add_func_int64_t_s_s(((g_212[2] = g_212[2]) == ((((void*)0 != l_214) >= p_6) , &g_213)), (safe_div_func_uint64_t_u_u((l_218 = 0xADF2D24EA24D4EC0LL), ((((((safe_mul_func_uint16_t_u_u((0xC2L && (safe_mod_func_int16_t_s_s((l_214 == (l_225 = &g_85)), g_191))), (-1L))) | g_73) , l_226[0]) , (void*)0) != (void*)0) && p_6)))))) || l_226[0]));
    /* From func_1, p_7 is g_208[0] cut to 32 bits, 0xFFFFFFFF, so this side is taken and *p_5 is
       not read. */
    if (p_7)
    { 
        int32_t *l_230 = (void*)0;
        int32_t *l_231[4];
        int i;
        for (i = 0; i < 4; i++)
            l_231[i] = &g_40;
        /* The one change to g_232, from 0 to 1 in this run, so the checksum shows that p_7 arrived
           nonzero. */
        g_232++;
    }
    else
    { 
        /* Many pointers in this block share a target: l_235, l_241, l_247 and l_250 are all l_229,
           while l_239, l_244, l_252 and l_256 are all l_226[0]. A store through one is seen
           through the others. */
        int32_t *l_235 = &l_229;
        int32_t *l_236 = &l_218;
        int32_t *l_237 = &g_40;
        int32_t l_238[3];
        int32_t *l_239 = &l_226[0];
        int32_t *l_240 = &g_47[0];
        int32_t *l_241 = &l_229;
        int32_t *l_243 = &l_238[1];
        int32_t *l_244 = &l_226[0];
        int32_t *l_245 = &l_218;
        int32_t *l_246 = &g_36;
        int32_t *l_247 = &l_229;
        int32_t *l_248 = (void*)0;
        int32_t *l_249 = &g_47[0];
        int32_t *l_250 = &l_229;
        int32_t *l_251 = (void*)0;
        int32_t *l_252 = &l_226[0];
        int32_t *l_253 = (void*)0;
        int32_t *l_254 = (void*)0;
        int32_t *l_255 = &g_151;
        int32_t *l_256 = &l_226[0];
        int32_t *l_257 = &g_36;
        int32_t *l_258 = &g_151;
        int32_t *l_259 = &g_40;
        int32_t *l_260 = (void*)0;
        int32_t *l_261[3];
        int64_t l_262 = 7L;
        int32_t l_334 = 0xECCFDFDAL;
        int i;
        for (i = 0; i < 3; i++)
            l_238[i] = 8L;
        for (i = 0; i < 3; i++)
            l_261[i] = &g_47[0];
        ++l_265;
        /* Evaluating this also sets g_36 through l_257, to 0 or 1, since the stored value is a
           comparison with g_69. The test on *p_5 is true for any int8_t, because 0x88 is 136 and
           the largest value is 127. */
        if ((safe_lshift_func_uint16_t_u_s(g_40, (l_226[0] != (((~(safe_rshift_func_int8_t_s_s((p_7 <= p_7), 2))) <= ((*l_257) = ((!0L) , ((safe_div_func_int64_t_s_s(g_197[0], ((safe_add_func_uint32_t_u_u((((safe_mod_func_int8_t_s_s((safe_sub_func_uint16_t_u_u((0x88L > (*p_5)), (p_7 || p_6))), g_69)) , (***g_187)) == 0UL), p_7)) , 0x719AC70E9CB2D087LL))) > g_69)))) >= p_7)))))
        { 
            int64_t l_298 = 0x418AE1823D53BC85LL;
            /* Takes the even values from 14 to 30, nine passes, and leaves g_199 at 32. Each pass
               also lowers l_301 by one. */
            for (g_199 = 14; (g_199 < 31); g_199 = safe_add_func_uint64_t_u_u(g_199, 2))
            { 
                int16_t *l_295 = (void*)0;
                int16_t *l_296 = (void*)0;
                int16_t *l_297 = &g_16.f1;
                int8_t l_299 = 6L;
                int32_t l_300 = 4L;
                uint32_t * const l_321 = &g_197[0];
                int64_t *l_332 = (void*)0;
                (*l_252) |= (65535UL ^ l_218);
                (*l_252) ^= (((~(~(safe_lshift_func_uint16_t_u_s(((((*p_5) & 0x00L) && ((safe_mod_func_int16_t_s_s(((safe_add_func_int64_t_s_s(((&g_73 == &g_73) && g_99), g_22)) < (***g_187)), (~((safe_rshift_func_int16_t_s_s(((*l_297) = (1L && (*g_213))), 5)) ^ l_298)))) == (-1L))) >= l_299), 12)))) <= g_47[0]) >= (-7L));
                l_301--;
                (*l_258) &= (safe_mod_func_int32_t_s_s((4UL | (((safe_add_func_uint8_t_u_u((safe_lshift_func_int8_t_s_u(((l_333 = ((*g_189) && ((safe_div_func_int16_t_s_s((safe_mod_func_uint64_t_u_u(((safe_unary_minus_func_int64_t_s((p_6 &= (safe_rshift_func_int16_t_s_u(g_47[0], 9))))) | (l_218 = ((safe_unary_minus_func_int16_t_s(l_300)) == ((*l_246) = (l_320[0] != l_321))))), (l_229 = (safe_sub_func_int64_t_s_s(((g_208[0] ^= (safe_mod_func_int64_t_s_s((safe_mod_func_int8_t_s_s((((safe_add_func_int8_t_s_s((l_298 != ((void*)0 == l_332)), l_298)) || l_298) & (*p_5)), 1L)), g_228[0]))) >= p_7), 0x415743580E5CDF09LL))))), p_7)) , 0x63L))) == (****g_186)), 1)), p_7)) | 0xD92CL) && g_47[0])), l_334));
            }
            return l_298;
        }
        else
        { 
            int32_t **l_335 = (void*)0;
            int32_t **l_336[1];
            int64_t l_338 = (-9L);
            int i;
            for (i = 0; i < 1; i++)
                l_336[i] = &l_255;
            /* Moves l_337 from g_47[0] to the local l_334, so the &= below masks l_218 with l_334
               and g_47 is not involved. */
            l_337 = &l_334;
            (*l_245) &= (*l_337);
            l_339++;
            /* The start value 0 is not equal to -2, so the body does not run and the loop's effect
               is to set g_36 to 0. */
            for (g_36 = 0; (g_36 == (-2)); g_36 = safe_sub_func_uint32_t_u_u(g_36, 5))
            { 
                int32_t *l_344 = &l_238[1];
                if ((*g_213))
                    break;
                l_344 = l_344;
            }
        }
    }
    return g_22;
}




/* Stores into g_191, g_197[0] and g_199 from one expression and returns the address of g_53, not
   p_13. func_4 thus receives a valid p_5 even though p_13 is null. */
static int8_t * func_10(union U0  p_11, uint64_t  p_12, int8_t * p_13, uint32_t  p_14, int64_t  p_15)
{ 
    uint16_t l_140 = 0x17E0L;
    int8_t **** const l_147 = &g_85;
    int32_t l_153 = (-1L);
    union U0 *l_176 = &g_16;
    int8_t *l_178 = &g_53;
    int64_t *l_190 = &g_191;
    uint64_t *l_192 = (void*)0;
    union U0 *l_193 = &g_16;
    union U0 **l_194[4];
    union U0 *l_195 = &g_16;
    /* Target of the first of two linked stores. g_197[0] takes l_140, 6112, and g_199 then takes
       the comparison 6112 <= 0x55A95E6A, which is 1. g_191 also becomes 1, because g_185[0] holds
       the address of g_186. */
    uint32_t *l_196 = &g_197[0];
    uint32_t *l_198 = &g_199;
    uint16_t l_200 = 0UL;
    int32_t *l_201 = &l_153;
    int32_t *l_202[3];
    uint8_t l_203 = 250UL;
    int i;
    for (i = 0; i < 4; i++)
        l_194[i] = &l_176;
    for (i = 0; i < 3; i++)
        l_202[i] = (void*)0;
    /* p_14 is unsigned, so -24 becomes 4294967272. The condition asks for equality with 39, not
       for a limit, so the body is skipped and p_12 and g_73 stay as they were. */
    for (p_14 = (-24); (p_14 == 39); p_14++)
    { 
        const int16_t l_135 = (-1L);
        int32_t *l_142 = &g_47[0];
        int8_t *** const *l_145 = &g_85;
        int8_t *** const **l_146 = &l_145;
        uint8_t *l_148 = &g_22;
        int32_t *l_149 = (void*)0;
        int32_t *l_150 = &g_151;
        uint16_t l_175[2];
        int i;
        for (i = 0; i < 2; i++)
            l_175[i] = 0UL;
        (*l_150) |= (safe_add_func_int32_t_s_s((l_135 ^ ((*l_148) = ((p_12 > (safe_lshift_func_uint8_t_u_u((((safe_lshift_func_int8_t_s_s(l_140, (0xA2E113F5BBDA6677LL < 9L))) != ((~l_135) > ((*l_142) = l_135))) == (p_11.f1 = ((safe_rshift_func_uint16_t_u_s((((*l_146) = l_145) == l_147), l_140)) | g_40))), p_14))) , g_36))), l_140));
        for (p_12 = 0; (p_12 <= 0); p_12 += 1)
        { 
            union U0 **l_177 = &l_176;
            for (g_73 = 0; (g_73 >= 0); g_73 -= 1)
            { 
                int8_t *l_154 = &g_53;
                int i;
                /* l_153 takes the full g_47[p_12], but g_53 keeps only 8 bits of it: 249 would be
                   stored as -7. */
                g_36 ^= ((g_47[p_12] , (!((*l_154) = (l_153 = g_47[p_12])))) != ((safe_div_func_int16_t_s_s(g_47[p_12], g_151)) ^ ((safe_add_func_uint16_t_u_u((safe_mul_func_uint16_t_u_u(((safe_div_func_int32_t_s_s(g_99, g_73)) || ((safe_lshift_func_uint8_t_u_s((((safe_add_func_uint32_t_u_u(((((safe_rshift_func_uint16_t_u_s((safe_sub_func_int16_t_s_s(((safe_add_func_int8_t_s_s((*l_142), (p_12 < (safe_rshift_func_uint16_t_u_s(g_47[p_12], 8))))) != p_12), 0xFEABL)), 14)) < 0xF1L) && l_140) , g_47[p_12]), p_14)) , (*g_85)) == (*g_85)), 3)) >= g_151)), l_175[0])), 65532UL)) == g_47[p_12])));
            }
            (*l_177) = l_176;
            return l_178;
        }
    }
    (*l_201) = (((l_140 != ((void*)0 != p_13)) > (safe_div_func_uint64_t_u_u((safe_sub_func_uint32_t_u_u(((*l_198) = (((*l_196) = (((safe_add_func_int64_t_s_s(((*l_190) = (g_185[0] == &g_186)), ((l_192 != ((&g_16 != (l_195 = (l_153 , l_193))) , l_190)) , 0x4EA9950EBD88DAB5LL))) , 7L) , l_140)) <= 0x55A95E6AL)), l_200)), p_15))) || l_140);
    /* l_203 is local and goes from 250 to 251. The mask that follows uses g_99 + g_99, which is
       even, so it clears bit 0: 1 & 498 gives 0 in l_153. */
    ++l_203;
    (*l_201) &= (safe_add_func_uint32_t_u_u(g_99, g_99));
    return l_178;
}




/* Returns p_27 untouched and without reading through it, so null is allowed. Its effects are on
   g_36 and, when the new g_36 is nonzero, on g_47[0]. */
static uint8_t * func_25(const uint32_t  p_26, uint8_t * p_27, uint32_t  p_28)
{ 
    const uint8_t l_120[1] = {0x67L};
    int32_t l_121 = (-2L);
    /* The store of 0x67 through this pointer stands behind p_28 ||, so g_22 is changed only when
       p_28 is 0. */
    uint8_t *l_122 = &g_22;
    int8_t *l_123[2];
    int32_t l_124 = (-6L);
    int i;
    for (i = 0; i < 2; i++)
        l_123[i] = &g_53;
    /* With g_22 at 249 the inner || gives 1. The low byte of g_73 is 16, so the subtraction gives
       -15, and 0x0E7AD53A ^ 0xFFFFFFF1 makes g_36 0xF1852ACB. That is nonzero, so p_26, also 249,
       is stored in g_47[0]. */
    if ((g_36 ^= (safe_sub_func_int8_t_s_s((l_124 = ((safe_add_func_int8_t_s_s((safe_mod_func_uint8_t_u_u(((safe_rshift_func_int16_t_s_u(((p_28 || (p_28 && (1L != l_120[0]))) || (l_121 <= ((((*l_122) = l_120[0]) & p_26) , l_120[0]))), p_26)) > p_28), l_121)), l_120[0])) || g_22)), g_73))))
    { 
        int32_t *l_125 = &g_47[0];
        (*l_125) = p_26;
    }
    else
    { 
        int32_t *l_126 = &g_47[0];
        int32_t **l_127 = &l_126;
        (*l_127) = l_126;
    }
    return p_27;
}




/* Returns p_30 unchanged, null included. After the outer loop it touches only locals, so when that
   loop is skipped no global changes. */
static uint8_t * func_29(uint8_t * p_30, int32_t  p_31, union U0  p_32)
{ 
    int8_t *l_52 = &g_53;
    int8_t **l_51 = &l_52;
    int32_t l_67 = 0x2BE76DCBL;
    uint64_t *l_97 = (void*)0;
    int32_t *l_101[2];
    uint8_t l_102 = 0x2FL;
    int32_t l_105 = 1L;
    int32_t l_106 = 0x1FC1B3DFL;
    int64_t l_107 = 0L;
    uint32_t l_108 = 0x286D7ADFL;
    int i;
    for (i = 0; i < 2; i++)
        l_101[i] = &g_47[0];
    /* Overwrites the p_31 argument with 9. Since 9 >= 15 is false the body does not run, and g_36,
       g_40 and g_69 reach func_25 with their start values. */
    for (p_31 = 9; (p_31 >= 15); ++p_31)
    { 
        uint32_t l_39[2];
        union U0 l_54 = {0};
        uint8_t *l_55 = (void*)0;
        int8_t ***l_86 = &g_45;
        uint64_t *l_96 = (void*)0;
        int i;
        for (i = 0; i < 2; i++)
            l_39[i] = 1UL;
        /* The start value 0 already fails <= -14, so this only sets g_36 to 0. */
        for (g_36 = 0; (g_36 <= (-14)); g_36--)
        { 
            int8_t ***l_49 = (void*)0;
            int8_t ***l_50[1];
            uint64_t *l_68 = &g_69;
            int16_t *l_72 = &g_73;
            int32_t l_74 = (-9L);
            int16_t l_75 = 0xD68EL;
            int32_t *l_76 = &l_67;
            int i;
            for (i = 0; i < 1; i++)
                l_50[i] = &g_45;
            for (g_40 = 0; (g_40 <= 1); g_40 += 1)
            { 
                int8_t **l_41 = (void*)0;
                int8_t ***l_42 = &l_41;
                int32_t *l_46 = &g_47[0];
                uint8_t *l_48 = &g_22;
                (*l_42) = l_41;
                (*l_46) &= (safe_lshift_func_int8_t_s_s((g_45 == (void*)0), 5));
                return l_48;
            }
            l_51 = g_45;
            (*l_76) = (((((l_54 , (void*)0) == l_55) == (safe_div_func_int16_t_s_s((((!(safe_mul_func_uint16_t_u_u(0x1067L, (safe_sub_func_int32_t_s_s((l_54 , (safe_mul_func_int8_t_s_s(((*l_52) &= ((((safe_mul_func_uint8_t_u_u(l_67, ((((*l_68) &= p_31) != ((safe_rshift_func_int16_t_s_u(((*l_72) = ((0x2F33BC6CL < (g_45 != &l_52)) && (-1L))), l_74)) , 0xB29335309F33D48ALL)) | (-1L)))) , (-1L)) || l_75) , 0xDEL)), 247UL))), p_31))))) >= g_22) <= l_67), g_40))) , p_31) == l_75);
        }
        /* l_39[1] is 1, so the right operand is 1 and bit 0 of the product decides. While l_67 is
           odd, as its start value is, a non-null p_30 selects the first branch and a null one the
           second. */
        if (((safe_mul_func_int8_t_s_s((p_30 != (void*)0), l_67)) & ((safe_rshift_func_uint8_t_u_u(0UL, 5)) || l_39[1])))
        { 
            int32_t *l_81 = &g_40;
            (*l_81) ^= p_31;
        }
        else
        { 
            int8_t ****l_82 = (void*)0;
            int8_t ***l_84 = (void*)0;
            int8_t ****l_83 = &l_84;
            uint64_t *l_98 = &g_99;
            int32_t *l_100 = &g_40;
            (*l_100) = ((((g_85 = ((*l_83) = &g_45)) != l_86) < p_31) , (safe_mul_func_int16_t_s_s(((((*l_98) |= (safe_div_func_uint8_t_u_u(1UL, (safe_mod_func_int64_t_s_s((safe_lshift_func_int8_t_s_u(((safe_unary_minus_func_uint32_t_u((g_69 <= (1L < (-1L))))) >= (l_96 != l_97)), l_67)), l_39[1]))))) && 0x84767EE7A741179DLL) , l_67), p_31)));
        }
    }
    l_102--;
    l_101[0] = &g_36;
    l_108++;
    return p_30;
}





/* The order here matters: the table from crc32_gentab is needed by every transparent_crc call, and
   func_1 must finish before hashing starts. Only integers are hashed, as a pointer's value would
   vary with memory layout. */
int main (void)
{
    int i;
    /* Zero turns off the per-variable output and the index lines below, leaving the final checksum
       to be reported. */
    int print_hash_value = 0;
    platform_main_begin();
    crc32_gentab();
    func_1();
    /* The CRC depends on order, so moving, adding or dropping one of these calls changes the
       result even when all the values are the same. This run gives 249 for g_22. */
    transparent_crc(g_22, "g_22", print_hash_value);
    transparent_crc(g_36, "g_36", print_hash_value);
    transparent_crc(g_40, "g_40", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_47[i], "g_47[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_53, "g_53", print_hash_value);
    transparent_crc(g_69, "g_69", print_hash_value);
    transparent_crc(g_73, "g_73", print_hash_value);
    transparent_crc(g_99, "g_99", print_hash_value);
    transparent_crc(g_151, "g_151", print_hash_value);
    transparent_crc(g_191, "g_191", print_hash_value);
    /* Only the first element changes in this run: the three values hashed are 6112, 6 and 6. */
    for (i = 0; i < 3; i++)
    {
        transparent_crc(g_197[i], "g_197[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_199, "g_199", print_hash_value);
    for (i = 0; i < 1; i++)
    {
        transparent_crc(g_208[i], "g_208[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    for (i = 0; i < 2; i++)
    {
        transparent_crc(g_228[i], "g_228[i]", print_hash_value);
        if (print_hash_value) printf("index = [%d]\n", i);

    }
    transparent_crc(g_232, "g_232", print_hash_value);
    transparent_crc(g_352, "g_352", print_hash_value);
    transparent_crc(g_373, "g_373", print_hash_value);
    transparent_crc(g_433, "g_433", print_hash_value);
    transparent_crc(g_434, "g_434", print_hash_value);
    /* A const global is hashed too, so its initial value is checked although no code writes it. */
    transparent_crc(g_453, "g_453", print_hash_value);
    transparent_crc(g_456, "g_456", print_hash_value);
    transparent_crc(g_484, "g_484", print_hash_value);
    transparent_crc(g_487, "g_487", print_hash_value);
    transparent_crc(g_532, "g_532", print_hash_value);
    transparent_crc(g_613, "g_613", print_hash_value);
    transparent_crc(g_646, "g_646", print_hash_value);
    /* The XOR with all ones is the usual last step of CRC-32 and must be applied once, after the
       last value has been added. */
    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);
    return 0;
}

/************************ statistics *************************
XXX max struct depth: 0
breakdown:
   depth: 0, occurrence: 151
XXX total union variables: 4

XXX max expression depth: 62
breakdown:
   depth: 1, occurrence: 105
   depth: 2, occurrence: 23
   depth: 3, occurrence: 1
   depth: 6, occurrence: 1
   depth: 7, occurrence: 1
   depth: 8, occurrence: 1
   depth: 13, occurrence: 1
   depth: 14, occurrence: 1
   depth: 15, occurrence: 1
   depth: 17, occurrence: 3
   depth: 18, occurrence: 2
   depth: 19, occurrence: 1
   depth: 21, occurrence: 2
   depth: 26, occurrence: 3
   depth: 27, occurrence: 1
   depth: 30, occurrence: 1
   depth: 31, occurrence: 1
   depth: 33, occurrence: 1
   depth: 35, occurrence: 2
   depth: 41, occurrence: 1
   depth: 48, occurrence: 1
   depth: 62, occurrence: 1

XXX total number of pointers: 198

XXX times a variable address is taken: 186
XXX times a pointer is dereferenced on RHS: 44
breakdown:
   depth: 1, occurrence: 25
   depth: 2, occurrence: 8
   depth: 3, occurrence: 10
   depth: 4, occurrence: 1
XXX times a pointer is dereferenced on LHS: 83
breakdown:
   depth: 1, occurrence: 73
   depth: 2, occurrence: 5
   depth: 3, occurrence: 4
   depth: 4, occurrence: 1
XXX times a pointer is compared with null: 15
XXX times a pointer is compared with address of another variable: 4
XXX times a pointer is compared with another pointer: 4
XXX times a pointer is qualified to be dereferenced: 1972

XXX max dereference level: 5
breakdown:
   level: 0, occurrence: 0
   level: 1, occurrence: 189
   level: 2, occurrence: 32
   level: 3, occurrence: 36
   level: 4, occurrence: 8
   level: 5, occurrence: 1
XXX number of pointers point to pointers: 59
XXX number of pointers point to scalars: 133
XXX number of pointers point to structs: 0
XXX percent of pointers has null in alias set: 27.3
XXX average alias set size: 1.15

XXX times a non-volatile is read: 483
XXX times a non-volatile is write: 268
XXX times a volatile is read: 0
XXX    times read thru a pointer: 0
XXX times a volatile is write: 0
XXX    times written thru a pointer: 0
XXX times a volatile is available for access: 0
XXX percentage of non-volatile access: 100

XXX forward jumps: 3
XXX backward jumps: 0

XXX stmts: 98
XXX max block depth: 3
breakdown:
   depth: 0, occurrence: 18
   depth: 1, occurrence: 13
   depth: 2, occurrence: 29
   depth: 3, occurrence: 38

XXX percentage a fresh-made variable is used: 16.2
XXX percentage an existing variable is used: 83.8
********************* end of statistics **********************/

