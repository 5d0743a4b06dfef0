#pragma once
#include "_orbilo.h"
#define RAND_MAX 0x7FFF
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
void *malloc(size_t size);
void *calloc(size_t count, size_t size);
void *realloc(void *block, size_t size);
void free(void *block);
void exit(int status);
void abort(void);
int atexit(void (*function)(void));
int rand(void);
void srand(unsigned seed);
int random(int n);
void randomize(void);
int atoi(const char *text);
long atol(const char *text);
long strtol(const char *text, char **end, int base);
int abs(int value);
long labs(long value);
char *itoa(int value, char *buffer, int radix);
char *ltoa(long value, char *buffer, int radix);
char *getenv(const char *name);
int system(const char *command);
void qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
void *bsearch(const void *key, const void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
