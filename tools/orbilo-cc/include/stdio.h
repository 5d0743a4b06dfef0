#pragma once
#include "_orbilo.h"
#include <stdarg.h>
typedef struct orbilo_file FILE;
extern FILE *stdin, *stdout, *stderr;
#define EOF (-1)
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
int printf(const char *format, ...);
int sprintf(char *buffer, const char *format, ...);
int fprintf(FILE *stream, const char *format, ...);
int vprintf(const char *format, va_list args);
int vsprintf(char *buffer, const char *format, va_list args);
int puts(const char *text);
int putchar(int c);
int getchar(void);
char *gets(char *buffer);
FILE *fopen(const char *name, const char *mode);
int fclose(FILE *stream);
size_t fread(void far *buffer, size_t size, size_t count, FILE *stream);
size_t fwrite(const void far *buffer, size_t size, size_t count, FILE *stream);
int fgetc(FILE *stream);
int fputc(int c, FILE *stream);
int getc(FILE *stream);
int putc(int c, FILE *stream);
int fputs(const char *text, FILE *stream);
char *fgets(char *buffer, int size, FILE *stream);
int fseek(FILE *stream, long offset, int origin);
long ftell(FILE *stream);
int feof(FILE *stream);
int fflush(FILE *stream);
int ferror(FILE *stream);
void clearerr(FILE *stream);
void rewind(FILE *stream);
int ungetc(int c, FILE *stream);
int remove(const char *name);
int unlink(const char *name);
int rename(const char *from, const char *to);
int sscanf(const char *text, const char *format, ...);
int fscanf(FILE *stream, const char *format, ...);
int vsscanf(const char *text, const char *format, va_list args);
int vfscanf(FILE *stream, const char *format, va_list args);
int scanf(const char *format, ...);
int vscanf(const char *format, va_list args);
