#pragma once
#include "_orbilo.h"
void *memcpy(void far *destination, const void far *source, size_t count);
void *memmove(void far *destination, const void far *source, size_t count);
void *memset(void far *destination, int value, size_t count);
int memcmp(const void far *first, const void far *second, size_t count);
void far *_fmemcpy(void far *destination, const void far *source, size_t count);
void far *_fmemmove(void far *destination, const void far *source, size_t count);
void far *_fmemset(void far *destination, int value, size_t count);
int _fmemcmp(const void far *first, const void far *second, size_t count);
void movedata(unsigned source_segment, unsigned source_offset, unsigned destination_segment,
              unsigned destination_offset, size_t count);
size_t strlen(const char *text);
char *strcpy(char *destination, const char *source);
char *strncpy(char *destination, const char *source, size_t count);
char *strcat(char *destination, const char *source);
char *strncat(char *destination, const char *source, size_t count);
int strcmp(const char *first, const char *second);
int strncmp(const char *first, const char *second, size_t count);
int stricmp(const char *first, const char *second);
int strcmpi(const char *first, const char *second);
char *strchr(const char *text, int c);
char *strrchr(const char *text, int c);
char *strstr(const char *text, const char *part);
char *strupr(char *text);
char *strlwr(char *text);
char *strdup(const char *text);
size_t _fstrlen(const char far *text);
char far *_fstrcpy(char far *destination, const char far *source);
char far *_fstrncpy(char far *destination, const char far *source, size_t count);
char far *_fstrcat(char far *destination, const char far *source);
int _fstrcmp(const char far *first, const char far *second);
char far *_fstrchr(const char far *text, int c);
