#pragma once
// The public headers are C++20 (designated initialisers, three-way comparison, constraints of
// the far pointer): a program built as an older C++ is told so first, in one line, before the
// errors that follow from it.

#if !defined(__cplusplus) || __cplusplus < 202002L
#error "orbilo's headers need C++20: compile with -std=c++20 (the CMake target orbilo::orbilo asks for it)"
#endif
