#pragma once
#include "_orbilo.h"
typedef long time_t;
typedef long clock_t;
#define CLK_TCK 18.2
#define CLOCKS_PER_SEC 18.2
time_t time(time_t *now);
clock_t clock(void);
