#pragma once
#include "_orbilo.h"
typedef long time_t;
typedef long clock_t;
#define CLK_TCK 18.2
#define CLOCKS_PER_SEC 18.2
time_t time(time_t *now);
clock_t clock(void);
int stime(time_t *now);
struct tm {
    int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
};
struct tm *gmtime(const time_t *now);
struct tm *localtime(const time_t *now);
time_t mktime(struct tm *fields);
char *asctime(const struct tm *fields);
char *ctime(const time_t *now);
double difftime(time_t later, time_t earlier);
size_t strftime(char *buffer, size_t size, const char *format, const struct tm *fields);
