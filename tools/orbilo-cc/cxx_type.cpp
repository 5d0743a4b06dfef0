#include "cxx_type.h"

#include <algorithm>
#include <optional>
#include <set>

#include <clang/AST/Attr.h>
#include <clang/AST/Decl.h>
#include <clang/Basic/SourceManager.h>

namespace orbilo_cc {
namespace {

bool far_data_model = false;

// The tag written on one level of a type, looked for through its sugar (a typedef of a far type
// is far); near is a tag only in the models whose data pointers are far.
std::optional<PointerKind> written_tag(clang::QualType type)
{
    const clang::Type* t = type.getTypePtrOrNull();
    while (t != nullptr) {
        if (const auto* macro = llvm::dyn_cast<clang::MacroQualifiedType>(t)) {
            const llvm::StringRef name = macro->getMacroIdentifier()->getName();
            if (name == "huge" || name == "_huge" || name == "__huge")
                return PointerKind::huge;
            if (name == "far" || name == "_far" || name == "__far")
                return PointerKind::far;
            if (name == "near" || name == "_near" || name == "__near")
                return PointerKind::near;
        }
        if (const auto* attributed = llvm::dyn_cast<clang::AttributedType>(t)) {
            if (attributed->getAttrKind() == clang::attr::BTFTypeTag)
                return PointerKind::far;
        }
        const clang::QualType next = t->getLocallyUnqualifiedSingleStepDesugaredType();
        if (next.getTypePtr() == t)
            break;
        t = next.getTypePtr();
    }
    return std::nullopt;
}

PointerKind tag_of(clang::QualType type) { return written_tag(type).value_or(PointerKind::near); }

// What a pointer to pointee is: its tag, or the memory model's for one written without.
PointerKind pointee_kind(clang::QualType pointee)
{
    if (const std::optional<PointerKind> tag = written_tag(pointee))
        return *tag;
    if (!far_data_model || pointee.isNull())
        return PointerKind::near;
    const clang::QualType canonical = pointee.getCanonicalType();
    if (canonical->isVoidType() ||
        (canonical->isIntegerType() && !canonical->isEnumeralType() && !canonical->isBooleanType()))
        return PointerKind::far;
    return PointerKind::near;
}

std::string integer_spelling(const clang::BuiltinType* builtin)
{
    switch (builtin->getKind()) {
    case clang::BuiltinType::Void: return "void";
    case clang::BuiltinType::Char_S:
    case clang::BuiltinType::Char_U: return "char";
    case clang::BuiltinType::SChar: return "signed char";
    case clang::BuiltinType::UChar: return "unsigned char";
    case clang::BuiltinType::Short:
    case clang::BuiltinType::Int: return "int16_t";
    case clang::BuiltinType::UShort:
    case clang::BuiltinType::UInt: return "uint16_t";
    case clang::BuiltinType::Long: return "int32_t";
    case clang::BuiltinType::ULong: return "uint32_t";
    case clang::BuiltinType::LongLong: return "int64_t";
    case clang::BuiltinType::ULongLong: return "uint64_t";
    case clang::BuiltinType::Float: return "float";
    case clang::BuiltinType::Double: return "double";
    case clang::BuiltinType::LongDouble: return "long double";
    default: return {};
    }
}

std::string qualifiers_of(clang::QualType type)
{
    std::string text;
    if (type.isLocalConstQualified())
        text += "const ";
    if (type.isLocalVolatileQualified())
        text += "volatile ";
    return text;
}

bool needs_parentheses(const std::string& declarator)
{
    return !declarator.empty() && (declarator[0] == '*' || declarator[0] == '&');
}

class Speller {
public:
    explicit Speller(const clang::ASTContext& context) : context_(context) {}

    std::string error;
    bool far_element = false;  // spelling an element of far memory

    std::string declaration(clang::QualType type, std::string declarator)
    {
        if (type.isNull()) {
            error = "a type the translation does not know";
            return {};
        }
        const std::string quals = qualifiers_of(type);
        const clang::Type* t = type.getTypePtr();

        if (const auto* macro = llvm::dyn_cast<clang::MacroQualifiedType>(t))
            return declaration(macro->getModifiedType().withFastQualifiers(type.getLocalFastQualifiers()), declarator);
        if (const auto* attributed = llvm::dyn_cast<clang::AttributedType>(t))
            return declaration(attributed->getModifiedType().withFastQualifiers(type.getLocalFastQualifiers()), declarator);
        if (const auto* paren = llvm::dyn_cast<clang::ParenType>(t))
            return declaration(paren->getInnerType(), declarator);
        if (const auto* elaborated = llvm::dyn_cast<clang::ElaboratedType>(t)) {
            if (!elaborated->getNamedType()->getAs<clang::TagType>())
                return declaration(elaborated->getNamedType().withFastQualifiers(type.getLocalFastQualifiers()), declarator);
            return quals + tag_name(elaborated->getNamedType()) + join(declarator);
        }
        if (const auto* typedef_type = llvm::dyn_cast<clang::TypedefType>(t)) {
            const clang::TypedefNameDecl* decl = typedef_type->getDecl();
            // A typedef of an enum is an int of the DOS compilers, as its uses are spelled.
            if (typedef_type->isEnumeralType())
                return quals + "int16_t" + join(declarator);
            const clang::SourceManager& sources = context_.getSourceManager();
            const std::string scope =
                sources.isInSystemHeader(sources.getSpellingLoc(decl->getLocation())) ? "dos_library::" : "";
            return quals + scope + cxx_name(decl->getName().str()) + join(declarator);
        }
        if (const auto* builtin = llvm::dyn_cast<clang::BuiltinType>(t)) {
            // In far memory a long is 32 bits by its own name (the host's int32_t is an int, which
            // far_ptr.h takes as the DOS int of 16).
            if (far_element && builtin->getKind() == clang::BuiltinType::Long)
                return quals + "long" + join(declarator);
            if (far_element && builtin->getKind() == clang::BuiltinType::ULong)
                return quals + "unsigned long" + join(declarator);
            const std::string name = integer_spelling(builtin);
            if (name.empty()) {
                error = "the type " + type.getAsString();
                return {};
            }
            return quals + name + join(declarator);
        }
        if (llvm::isa<clang::TagType>(t))
            return quals + tag_name(type) + join(declarator);
        if (const auto* pointer = llvm::dyn_cast<clang::PointerType>(t)) {
            const clang::QualType pointee = pointer->getPointeeType();
            const PointerKind kind = pointee_kind(pointee);
            if (kind != PointerKind::near && !pointee->isFunctionType()) {
                const bool outer = far_element;
                far_element = true;
                const std::string element = declaration(pointee.getLocalUnqualifiedType(), "");
                far_element = outer;
                if (!element_reachable(pointee))
                    error = "a far pointer to " + pointee.getCanonicalType().getUnqualifiedType().getAsString() +
                            " (far pointers reach data, not code)";
                const std::string name = kind == PointerKind::huge ? "pc::huge_ptr<" : "pc::far_ptr<";
                return name + element + ">" + (quals.empty() ? "" : " " + quals) + join(declarator);
            }
            // A near pointer, or a pointer to code (far or not, code is the host's).
            std::string inner = "*" + (quals.empty() ? "" : quals) + declarator;
            const clang::QualType stripped = strip_tags(pointee);
            if (stripped->isArrayType() || stripped->isFunctionType())
                inner = "(" + inner + ")";
            return declaration(pointee, inner);
        }
        if (const auto* array = llvm::dyn_cast<clang::ArrayType>(t)) {
            std::string size;
            if (const auto* constant = llvm::dyn_cast<clang::ConstantArrayType>(array))
                size = std::to_string(constant->getSize().getZExtValue());
            return declaration(array->getElementType(), declarator + "[" + size + "]");
        }
        if (const auto* function = llvm::dyn_cast<clang::FunctionType>(t)) {
            std::string params = "(";
            if (const auto* proto = llvm::dyn_cast<clang::FunctionProtoType>(function)) {
                for (unsigned i = 0; i < proto->getNumParams(); ++i) {
                    if (i > 0)
                        params += ", ";
                    params += declaration(proto->getParamType(i), "");
                }
                if (proto->isVariadic())
                    params += proto->getNumParams() > 0 ? ", ..." : "...";
                if (proto->getNumParams() == 0 && !proto->isVariadic())
                    params += "void";
            }
            params += ")";
            if (needs_parentheses(declarator) && declarator.front() != '(')
                declarator = "(" + declarator + ")";
            return declaration(function->getReturnType().getLocalUnqualifiedType(), declarator + params);
        }
        error = "the type " + type.getAsString();
        return {};
    }

private:
    static std::string join(const std::string& declarator)
    {
        return declarator.empty() ? std::string() : " " + declarator;
    }

    static clang::QualType strip_tags(clang::QualType type)
    {
        while (true) {
            if (const auto* macro = llvm::dyn_cast<clang::MacroQualifiedType>(type.getTypePtr()))
                type = macro->getModifiedType();
            else if (const auto* attributed = llvm::dyn_cast<clang::AttributedType>(type.getTypePtr()))
                type = attributed->getModifiedType();
            else if (const auto* paren = llvm::dyn_cast<clang::ParenType>(type.getTypePtr()))
                type = paren->getInnerType();
            else
                return type;
        }
    }

    // Far memory holds integers, pointers, floating point, structs and unions (in the DOS layout,
    // far_ptr.h) and bytes (void); code has no address there.
    static bool element_reachable(clang::QualType pointee)
    {
        const clang::QualType canonical = pointee.getCanonicalType();
        if (canonical->isVoidType() || canonical->isIntegerType())
            return !canonical->isBooleanType();
        if (const auto* pointer = canonical->getAs<clang::PointerType>())
            return !pointer->getPointeeType()->isFunctionType();
        return canonical->isRecordType() || canonical->isRealFloatingType() || canonical->isArrayType();
    }

    std::string tag_name(clang::QualType type)
    {
        const clang::TagDecl* tag = type->getAsTagDecl();
        if (tag == nullptr) {
            error = "the type " + type.getAsString();
            return {};
        }
        // An enum is an int in the DOS compilers, and C lets it take part in arithmetic.
        if (llvm::isa<clang::EnumDecl>(tag))
            return "int16_t";
        if (tag->getName().empty()) {
            if (const clang::TypedefNameDecl* name = tag->getTypedefNameForAnonDecl())
                return cxx_name(name->getName().str());
            error = "an unnamed struct or union";
            return {};
        }
        return std::string(tag->getKindName()) + " " + cxx_name(tag->getName().str());
    }

    const clang::ASTContext& context_;
};

}  // namespace

PointerKind pointer_kind(clang::QualType pointer)
{
    if (pointer.isNull())
        return PointerKind::near;
    const auto* p = pointer->getAs<clang::PointerType>();
    if (p == nullptr || p->getPointeeType()->isFunctionType())
        return PointerKind::near;
    // getAs strips the sugar of the pointer itself; the pointee's sugar stays.
    return pointee_kind(p->getPointeeType());
}

void set_data_pointers_far(bool far) { far_data_model = far; }
bool data_pointers_far() { return far_data_model; }

bool is_far_element(clang::QualType type) { return !type.isNull() && tag_of(type) != PointerKind::near; }

bool mentions_far(clang::QualType type)
{
    for (int depth = 0; depth < 16 && !type.isNull(); ++depth) {
        if (pointer_kind(type) != PointerKind::near)
            return true;
        const clang::Type* t = type->getUnqualifiedDesugaredType();
        if (const auto* pointer = llvm::dyn_cast<clang::PointerType>(t))
            type = pointer->getPointeeType();
        else if (const auto* array = llvm::dyn_cast<clang::ArrayType>(t))
            type = array->getElementType();
        else if (const auto* proto = llvm::dyn_cast<clang::FunctionProtoType>(t)) {
            if (mentions_far(proto->getReturnType()))
                return true;
            for (const clang::QualType param : proto->getParamTypes())
                if (mentions_far(param))
                    return true;
            return false;
        } else if (const auto* function = llvm::dyn_cast<clang::FunctionType>(t))
            type = function->getReturnType();
        else
            return false;
    }
    return false;
}

namespace {

unsigned dos_size_align(clang::QualType type, const clang::ASTContext& context, std::string& error, unsigned pack,
                        unsigned& align)
{
    const clang::QualType canonical = type.getCanonicalType();
    align = 1;
    if (canonical->isEnumeralType() || canonical->isIntegerType()) {
        const unsigned size = canonical->isEnumeralType() ? 2 : static_cast<unsigned>(context.getTypeSize(canonical) / 8);
        align = std::min(size, pack);
        return size;
    }
    if (canonical->isRealFloatingType()) {
        const auto* builtin = canonical->getAs<clang::BuiltinType>();
        const unsigned size = builtin->getKind() == clang::BuiltinType::Float    ? 4
                              : builtin->getKind() == clang::BuiltinType::Double ? 8
                                                                                  : 0;
        if (size == 0)
            error = "a long double";
        align = std::min(std::max(size, 1u), pack);
        return size;
    }
    if (const auto* pointer = canonical->getAs<clang::PointerType>()) {
        if (pointer->getPointeeType()->isFunctionType()) {
            error = "a pointer to a function (code has no address in far memory)";
            return 0;
        }
        const unsigned size = pointer_kind(type) == PointerKind::near ? 2 : 4;
        align = std::min(size, pack);
        return size;
    }
    if (const auto* array = llvm::dyn_cast<clang::ConstantArrayType>(canonical.getTypePtr())) {
        const unsigned element = dos_size_align(array->getElementType(), context, error, pack, align);
        return element * static_cast<unsigned>(array->getSize().getZExtValue());
    }
    if (const auto* record = canonical->getAs<clang::RecordType>()) {
        const DosShape shape = dos_shape(record->getDecl(), context);
        if (!shape.error.empty())
            error = shape.error;
        align = std::min(shape.align, pack);
        return shape.size;
    }
    error = "a " + type.getAsString();
    return 0;
}

unsigned pack_of(const clang::RecordDecl* record)
{
    if (const auto* pack = record->getAttr<clang::MaxFieldAlignmentAttr>())
        return std::max(1u, pack->getAlignment() / 8);
    return 1;
}

}  // namespace

DosShape dos_shape(const clang::RecordDecl* record, const clang::ASTContext& context)
{
    DosShape shape;
    const clang::RecordDecl* definition = record->getDefinition();
    if (definition == nullptr) {
        shape.error = std::string(record->getKindName()) + " " + record->getName().str() + " has no definition";
        return shape;
    }
    const unsigned pack = pack_of(definition);
    unsigned offset = 0;
    for (const clang::FieldDecl* field : definition->fields()) {
        const std::string name = field->getName().str();
        if (field->isBitField()) {
            shape.error = "its member " + name + " is a bit-field (its layout was each compiler's own)";
            return shape;
        }
        if (field->getName().empty()) {
            shape.error = "it has an unnamed member";
            return shape;
        }
        std::string why;
        unsigned align = 1;
        const unsigned size = dos_size_align(field->getType(), context, why, pack, align);
        if (!why.empty()) {
            shape.error = "its member " + name + " is " + why;
            return shape;
        }
        if (definition->isUnion() && !field->getType()->getCanonicalTypeInternal()->isIntegerType() &&
            !(field->getType()->isArrayType() &&
              context.getBaseElementType(field->getType())->isIntegerType())) {
            shape.error = "a union in far memory holds integers and arrays of them, and its member " + name + " is " +
                          field->getType().getAsString();
            return shape;
        }
        shape.align = std::max(shape.align, align);
        if (!definition->isUnion())
            offset = (offset + align - 1) / align * align;
        shape.members.push_back({field, definition->isUnion() ? 0 : offset, size});
        if (definition->isUnion())
            shape.size = std::max(shape.size, size);
        else
            offset += size;
    }
    if (!definition->isUnion())
        shape.size = offset;
    shape.size = (shape.size + shape.align - 1) / shape.align * shape.align;
    return shape;
}

unsigned dos_size(clang::QualType type, const clang::ASTContext& context, std::string& error)
{
    unsigned align = 1;
    return dos_size_align(type, context, error, 1, align);
}

std::string cxx_name(const std::string& name)
{
    static const std::set<std::string> keywords = {
        "alignas", "alignof", "and", "and_eq", "asm", "bitand", "bitor", "bool", "catch", "char8_t",
        "char16_t", "char32_t", "class", "compl", "concept", "consteval", "constexpr", "constinit",
        "const_cast", "co_await", "co_return", "co_yield", "decltype", "delete", "dynamic_cast",
        "explicit", "export", "false", "friend", "mutable", "namespace", "new", "noexcept", "not",
        "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
        "reinterpret_cast", "requires", "static_assert", "static_cast", "template", "this",
        "thread_local", "throw", "true", "try", "typeid", "typename", "using", "virtual", "wchar_t",
        "xor", "xor_eq"};
    return keywords.count(name) ? name + "_" : name;
}

TypeSpelling spell_far_element(clang::QualType type, const clang::ASTContext& context)
{
    Speller speller(context);
    speller.far_element = true;
    TypeSpelling result;
    result.text = speller.declaration(type, "");
    result.error = speller.error;
    return result;
}

TypeSpelling spell(clang::QualType type, const std::string& declarator, const clang::ASTContext& context)
{
    Speller speller(context);
    TypeSpelling result;
    result.text = speller.declaration(type, declarator);
    result.error = speller.error;
    return result;
}

}  // namespace orbilo_cc
