#pragma once
// How a type of the DOS C program is spelled in the C++ that orbilo-cc writes: int and unsigned
// of 16 bits, long of 32 (the DOS compilers' sizes, so sizeof agrees with them), a far pointer
// as pc::far_ptr<T>, a huge one as pc::huge_ptr<T>, every other pointer as itself. A type that
// has no such spelling (a far pointer to a struct, say) is an error naming it.

#include <optional>
#include <string>
#include <vector>

#include <clang/AST/ASTContext.h>
#include <clang/AST/Type.h>

namespace orbilo_cc {

enum class PointerKind { near, far, huge };

// far or huge when the pointee of this pointer type carries that tag (through typedefs too), or,
// written without one, when the memory model makes such a pointer far.
PointerKind pointer_kind(clang::QualType pointer);

// The memory model: in the compact, large and huge models a pointer to data written without far,
// huge or near is far (set before a translation). Only a pointer to integers or void is: a struct,
// a union, a pointer or an enum has no layout of the DOS compilers' in far memory, and the
// program's own objects of those types stay where its code has them, reached by host pointers.
void set_data_pointers_far(bool far);
bool data_pointers_far();
// Whether an object of this type is, or holds, a far or huge pointer anywhere in its declarator.
bool mentions_far(clang::QualType type);
// Whether this (lvalue) type is an element that lives in far memory: its own tag says so.
bool is_far_element(clang::QualType type);

// The layout of a struct or union in far memory, as the DOS compilers made it: int and short 16
// bits, long 32, near pointers 16, far pointers 32, little-endian; members at byte offsets (the
// default) or aligned to at most the program's `#pragma pack(n)`.
struct DosMember {
    const clang::FieldDecl* field = nullptr;
    unsigned offset = 0;
    unsigned size = 0;
};
struct DosShape {
    unsigned size = 0;
    unsigned align = 1;
    std::vector<DosMember> members;
    std::string error;  // the member that has no DOS layout, and why
};
DosShape dos_shape(const clang::RecordDecl* record, const clang::ASTContext& context);
// The size of a type in far memory; error says why it has none.
unsigned dos_size(clang::QualType type, const clang::ASTContext& context, std::string& error);

// The name a C identifier takes in C++ (C++ keywords gain a trailing underscore).
std::string cxx_name(const std::string& name);

struct TypeSpelling {
    std::string text;   // the declaration of `declarator` with the type, or the type alone
    std::string error;  // set when the type cannot be spelled
};
// The C++ declaration of declarator (an identifier, or empty for the type alone) with type.
TypeSpelling spell(clang::QualType type, const std::string& declarator, const clang::ASTContext& context);
// The type of an element in far memory, as far_ptr.h reads it (a long as `long`).
TypeSpelling spell_far_element(clang::QualType type, const clang::ASTContext& context);

}  // namespace orbilo_cc
