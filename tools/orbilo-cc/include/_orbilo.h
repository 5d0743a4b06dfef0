/* The DOS compilers' words, as orbilo-cc's parser reads them. A far or huge pointer's pointee
   carries a type tag that the AST keeps, with its source range; near, the calling conventions
   and the interrupt keyword say nothing the translation needs (a handler is a plain function
   on the emulated PC), so they are kept only as a mark on the declaration. */
#ifndef ORBILO_PARSE_COMMON
#define ORBILO_PARSE_COMMON
#define far __attribute__((btf_type_tag("far")))
#define _far far
#define __far far
#define huge __attribute__((btf_type_tag("huge")))
#define _huge huge
#define __huge huge
#if defined(__COMPACT__) || defined(__LARGE__) || defined(__HUGE__)
#define near __attribute__((btf_type_tag("near")))
#else
#define near
#endif
#define _near near
#define __near near
#define interrupt __attribute__((annotate("orbilo_interrupt")))
#define _interrupt interrupt
#define __interrupt interrupt
#define cdecl
#define _cdecl
#define __cdecl
#define pascal
#define _pascal
#define __pascal
#define _loadds
#define __loadds
#define _saveregs
#define __saveregs
#define __TURBOC__ 0x0201
#define __MSDOS__ 1
#define MSDOS 1
#if !defined(__TINY__) && !defined(__MEDIUM__) && !defined(__COMPACT__) && !defined(__LARGE__) && !defined(__HUGE__)
#define __SMALL__ 1
#endif
#define __ORBILO_CC__ 1
typedef unsigned int size_t;
#ifndef NULL
#define NULL ((void *)0)
#endif
#endif
