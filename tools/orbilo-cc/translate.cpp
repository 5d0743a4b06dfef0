#include "translate.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <set>
#include <sstream>

#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ParentMapContext.h>
#include <clang/AST/RecursiveASTVisitor.h>
#include <clang/Basic/DiagnosticSema.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendAction.h>
#include <clang/Lex/Lexer.h>
#include <clang/Lex/PPCallbacks.h>
#include <clang/Lex/Preprocessor.h>
#include <clang/Rewrite/Core/Rewriter.h>
#include <clang/Tooling/Tooling.h>

#include "cxx_type.h"
#include "own_headers.h"

namespace orbilo_cc {
namespace {

using clang::SourceLocation;
using clang::SourceRange;

// Words of the DOS compilers that the C++ has no use for: a handler is a plain function, a
// calling convention changes nothing on the emulated PC, and register and auto are storage
// classes C++ no longer has.
const std::set<std::string> words_dropped = {"near", "_near", "__near", "interrupt", "_interrupt", "__interrupt",
                                             "cdecl", "_cdecl", "__cdecl", "pascal", "_pascal", "__pascal",
                                             "_loadds", "__loadds", "_saveregs", "__saveregs", "register", "auto"};
const std::set<std::string> far_words = {"far", "_far", "__far", "huge", "_huge", "__huge"};

// What the preprocessor saw of the main file: the text it skipped, its conditional directives
// and includes, which the C++ does not keep (it has the branches the DOS compiler took).
struct PreprocessorRecord {
    std::vector<SourceRange> skipped;
    std::vector<SourceLocation> directives;
    std::vector<std::pair<SourceLocation, std::string>> foreign_includes;
};

class RecordPreprocessor : public clang::PPCallbacks {
public:
    RecordPreprocessor(clang::SourceManager& sources, PreprocessorRecord& record, std::string parse_headers)
        : sources_(sources), record_(record), parse_headers_(std::move(parse_headers))
    {}

    void SourceRangeSkipped(SourceRange range, SourceLocation) override
    {
        if (in_main_file(range.getBegin()))
            record_.skipped.push_back(range);
    }
    void If(SourceLocation at, SourceRange, ConditionValueKind) override { note(at); }
    void Elif(SourceLocation at, SourceRange, ConditionValueKind, SourceLocation) override { note(at); }
    void Ifdef(SourceLocation at, const clang::Token&, const clang::MacroDefinition&) override { note(at); }
    void Ifndef(SourceLocation at, const clang::Token&, const clang::MacroDefinition&) override { note(at); }
    void Else(SourceLocation at, SourceLocation) override { note(at); }
    void Endif(SourceLocation at, SourceLocation) override { note(at); }
    void InclusionDirective(SourceLocation hash, const clang::Token&, llvm::StringRef name, bool, clang::CharSourceRange,
                            const clang::FileEntry* file, llvm::StringRef, llvm::StringRef, const clang::Module*,
                            clang::SrcMgr::CharacteristicKind) override
    {
        if (!in_main_file(hash))
            return;
        note(hash);
        if (file != nullptr && !llvm::StringRef(file->getName()).startswith(parse_headers_))
            record_.foreign_includes.emplace_back(hash, name.str());
    }

private:
    // The main file's own text (the parser counts the buffer of its predefined macros and -include
    // files as the main file too).
    bool in_main_file(SourceLocation at) const
    {
        return at.isValid() && sources_.getFileID(sources_.getExpansionLoc(at)) == sources_.getMainFileID();
    }

    void note(SourceLocation at)
    {
        if (in_main_file(at))
            record_.directives.push_back(at);
    }

    clang::SourceManager& sources_;
    PreprocessorRecord& record_;
    std::string parse_headers_;
};

// The parser's messages: its errors end the translation; two of its warnings are C that C++
// refuses, which the translation mends where they are.
class CollectDiagnostics : public clang::DiagnosticConsumer {
public:
    std::vector<std::string> errors;
    std::vector<SourceLocation> implicit_ints;

    void HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic& info) override
    {
        clang::DiagnosticConsumer::HandleDiagnostic(level, info);
        if (info.getID() == clang::diag::ext_missing_type_specifier) {
            implicit_ints.push_back(info.getLocation());
            return;
        }
        if (level < clang::DiagnosticsEngine::Error)
            return;
        llvm::SmallString<160> message;
        info.FormatDiagnostic(message);
        errors.push_back(where(info) + "error: " + message.str().str());
    }

private:
    static std::string where(const clang::Diagnostic& info)
    {
        if (!info.hasSourceManager() || !info.getLocation().isValid())
            return "orbilo-cc: ";
        const clang::PresumedLoc at = info.getSourceManager().getPresumedLoc(info.getLocation());
        if (at.isInvalid())
            return "orbilo-cc: ";
        return std::string(at.getFilename()) + ":" + std::to_string(at.getLine()) + ":" + std::to_string(at.getColumn()) + ": ";
    }
};

// One change to the text, at offsets of the main file.
struct Edit {
    Edit() = default;
    Edit(unsigned at, unsigned to, std::string with, unsigned other = 0, std::string other_text = {})
        : begin(at), end(to), text(std::move(with)), other_end(other), partner(std::move(other_text))
    {}

    unsigned begin = 0;
    unsigned end = 0;  // begin == end: an insertion
    std::string text;
    // For an insertion around an expression, the other end of that expression: two nested
    // expressions that start (or end) at one place get both their texts, while one expression
    // of a macro's definition, met at each of its uses, gets its text once.
    unsigned other_end = 0;
    std::string partner;  // and the text at that other end
};

// The variable whose address an expression is: `table`, `&count`, `&table[3]`, `table + 4`.
const clang::VarDecl* object_of(const clang::Expr* expression)
{
    const clang::Expr* bare = expression->IgnoreParenImpCasts();
    bool addressed = false;
    if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(bare); unary && unary->getOpcode() == clang::UO_AddrOf) {
        bare = unary->getSubExpr()->IgnoreParenImpCasts();
        addressed = true;
    }
    while (true) {
        if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(bare)) {
            bare = subscript->getBase()->IgnoreParenImpCasts();
            addressed = false;
        } else if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(bare);
                   binary && binary->isAdditiveOp() && binary->getLHS()->getType()->isPointerType()) {
            bare = binary->getLHS()->IgnoreParenImpCasts();
            addressed = false;
        } else {
            break;
        }
    }
    // A pointer variable's value is its target's address, not its own.
    if (const auto* reference = llvm::dyn_cast<clang::DeclRefExpr>(bare))
        if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(reference->getDecl());
            variable && !llvm::isa<clang::ParmVarDecl>(variable) && (addressed || variable->getType()->isArrayType()))
            return variable;
    return nullptr;
}

bool near_data_pointer(clang::QualType type)
{
    return (type->isPointerType() && pointer_kind(type) == PointerKind::near && !type->isFunctionPointerType()) ||
           type->isArrayType();
}

// The near pointer variable (a parameter among them) whose value an expression is: `src`,
// `src + 320`, `&row[4]`.
const clang::VarDecl* pointer_variable_of(const clang::Expr* expression)
{
    const clang::Expr* bare = expression->IgnoreParenImpCasts();
    if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(bare); unary && unary->getOpcode() == clang::UO_AddrOf)
        if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(unary->getSubExpr()->IgnoreParens()))
            bare = subscript->getBase()->IgnoreParenImpCasts();
    while (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(bare)) {
        if (!binary->isAdditiveOp() || !binary->getLHS()->getType()->isPointerType())
            break;
        bare = binary->getLHS()->IgnoreParenImpCasts();
    }
    if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(bare); unary && unary->isIncrementDecrementOp())
        bare = unary->getSubExpr()->IgnoreParenImpCasts();
    if (const auto* reference = llvm::dyn_cast<clang::DeclRefExpr>(bare))
        if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(reference->getDecl());
            variable && variable->getType()->isPointerType() && pointer_kind(variable->getType()) == PointerKind::near)
            return variable;
    return nullptr;
}

// The program's objects whose address it makes far, or takes as an offset in DS: the
// translation keeps them in the program's data segment in emulated memory. So are the objects
// whose address reaches, through near pointer variables and parameters, a near pointer made far
// (`blit(buffer)` of a `blit(unsigned char *src)` that copies `(unsigned char far *)src`).
class FindKept : public clang::RecursiveASTVisitor<FindKept> {
public:
    FindKept(const clang::SourceManager& sources, std::set<const clang::VarDecl*>& kept) : sources_(sources), kept_(kept) {}

    // After the traversal: the near pointer variables made far, and what flows into them.
    void follow_flows()
    {
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& [into, source] : flows_) {
                if (!made_far_.count(into))
                    continue;
                for (const clang::Expr* arm : arms(source)) {
                    if (const clang::VarDecl* variable = pointer_variable_of(arm))
                        changed = made_far_.insert(variable).second || changed;
                    else
                        keep(arm);
                }
            }
        }
    }

    bool VisitCStyleCastExpr(clang::CStyleCastExpr* cast)
    {
        const clang::QualType to = cast->getTypeAsWritten();
        const clang::QualType from = cast->getSubExpr()->IgnoreParenImpCasts()->getType();
        if ((pointer_kind(to) != PointerKind::near && near_data_pointer(from)) ||
            (to->isIntegerType() && near_data_pointer(from)))
            keep(cast->getSubExpr());
        return true;
    }
    bool VisitBinaryOperator(clang::BinaryOperator* operation)
    {
        if (operation->getOpcode() == clang::BO_Assign) {
            made_far(operation->getRHS(), operation->getLHS()->getType());
            if (const clang::VarDecl* into = pointer_variable_of(operation->getLHS());
                into != nullptr && llvm::isa<clang::DeclRefExpr>(operation->getLHS()->IgnoreParenImpCasts()))
                flows_.emplace_back(into, operation->getRHS());
        }
        return true;
    }
    bool VisitVarDecl(clang::VarDecl* variable)
    {
        if (variable->getInit() != nullptr) {
            made_far(variable->getInit(), variable->getType());
            if (variable->getType()->isPointerType() && pointer_kind(variable->getType()) == PointerKind::near)
                flows_.emplace_back(variable, variable->getInit());
        }
        return true;
    }
    bool VisitCallExpr(clang::CallExpr* call)
    {
        const clang::FunctionDecl* callee = call->getDirectCallee();
        if (callee == nullptr)
            return true;
        // The library's far parameters take the program's own data as it is (the C++ library
        // has the near forms), but for FP_SEG and FP_OFF, which give its address.
        const bool library = sources_.isInSystemHeader(sources_.getSpellingLoc(callee->getLocation()));
        if (library && callee->getName() != "FP_SEG" && callee->getName() != "FP_OFF")
            return true;
        const clang::FunctionDecl* definition = callee->getDefinition();
        for (unsigned i = 0; i < call->getNumArgs() && i < callee->getNumParams(); ++i) {
            made_far(call->getArg(i), callee->getParamDecl(i)->getType());
            if (definition != nullptr && i < definition->getNumParams())
                flows_.emplace_back(definition->getParamDecl(i), call->getArg(i));
        }
        return true;
    }

private:
    void made_far(const clang::Expr* source, clang::QualType to)
    {
        if (pointer_kind(to) != PointerKind::near && near_data_pointer(source->IgnoreParenImpCasts()->getType()))
            keep(source);
    }
    void keep(const clang::Expr* source)
    {
        for (const clang::Expr* arm : arms(source)) {
            if (const clang::VarDecl* variable = object_of(arm))
                kept_.insert(variable);
            else if (const clang::VarDecl* pointer = pointer_variable_of(arm))
                made_far_.insert(pointer);
        }
    }
    // The values an expression may be: both arms of a ?: (`odd ? tile_b : tile_a`).
    static std::vector<const clang::Expr*> arms(const clang::Expr* expression)
    {
        const auto* choice = llvm::dyn_cast<clang::ConditionalOperator>(expression->IgnoreParenImpCasts());
        if (choice == nullptr)
            return {expression};
        std::vector<const clang::Expr*> all = arms(choice->getTrueExpr());
        for (const clang::Expr* arm : arms(choice->getFalseExpr()))
            all.push_back(arm);
        return all;
    }

    const clang::SourceManager& sources_;
    std::set<const clang::VarDecl*>& kept_;
    std::set<const clang::VarDecl*> made_far_;
    std::vector<std::pair<const clang::VarDecl*, const clang::Expr*>> flows_;
};

class Translator : public clang::RecursiveASTVisitor<Translator> {
public:
    Translator(clang::ASTContext& context, PreprocessorRecord& record, CollectDiagnostics& diagnostics,
               Translation& result, const std::set<std::string>& library, const ProgramFacts& program)
        : context_(context), sources_(context.getSourceManager()), record_(record), diagnostics_(diagnostics),
          result_(result), library_(library), program_(program), program_kept_(program.kept)
    {
        main_ = sources_.getMainFileID();
        text_ = sources_.getBufferData(main_);
    }

    void run()
    {
        for (const auto& [at, name] : record_.foreign_includes)
            error(at, "#include \"" + name + "\": a header of the program's own that its first reading did not find");
        FindKept find(sources_, kept_);
        find.TraverseDecl(context_.getTranslationUnitDecl());
        find.follow_flows();
        keep_program_wide();
        note_program_definitions();
        TraverseDecl(context_.getTranslationUnitDecl());
        // (respelled is set on the second reading: it is not split again.)
        if (result_.respelled.empty() && respell_shared_far())
            return;
        check_kept_uses();
        plan_made_declarations();
        plan_record_shapes();
        plan_implicit_ints();
        plan_preprocessor();
        plan_words();
        if (!result_.errors.empty())
            return;
        write();
    }

    // An object of external linkage that another source keeps in the data segment is kept here
    // too, and the program's sources learn which of theirs are kept.
    void keep_program_wide()
    {
        for (const clang::Decl* decl : context_.getTranslationUnitDecl()->decls()) {
            const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl);
            if (variable == nullptr || !in_main(variable->getLocation()) || !variable->hasExternalFormalLinkage())
                continue;
            if (program_kept_.count(variable->getName().str()))
                kept_.insert(variable);
        }
        for (const clang::VarDecl* variable : kept_)
            if (variable->isFileVarDecl() && variable->hasExternalFormalLinkage()) {
                const clang::QualType type = strip_object_tag(variable->getType());
                std::string& spelled = result_.kept_globals[variable->getName().str()];
                if (!type->isIncompleteType())
                    spelled = spell(type.getUnqualifiedType(), "").text;
            }
    }

    // What the program's other sources learn of this one: the objects it defines, and its
    // functions. An object defined without an initialiser in several sources, or twice in this
    // one, is one object, as C's tentative definitions were: its definition stays in one source
    // (the one that gives it a value, else the first), and the others become declarations.
    void note_program_definitions()
    {
        std::map<std::string, std::vector<const clang::VarDecl*>> tentative;
        for (const clang::Decl* decl : context_.getTranslationUnitDecl()->decls()) {
            if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl)) {
                if (!in_main(variable->getLocation()) || !variable->hasExternalFormalLinkage())
                    continue;
                const auto definition = variable->isThisDeclarationADefinition();
                const std::string name = variable->getName().str();
                if (definition == clang::VarDecl::TentativeDefinition) {
                    tentative[name].push_back(variable);
                    result_.defined_globals.emplace(name, false);
                } else if (definition == clang::VarDecl::Definition) {
                    result_.defined_globals[name] = true;
                }
                continue;
            }
            const auto* function = llvm::dyn_cast<clang::FunctionDecl>(decl);
            if (function == nullptr || !function->isThisDeclarationADefinition() || function->isMain() ||
                !in_main(function->getLocation()) || !function->hasExternalFormalLinkage())
                continue;
            std::string parameters;
            bool spelled_all = true;
            for (const clang::ParmVarDecl* parameter : function->parameters()) {
                const TypeSpelling spelled = spell(parameter->getType(), "");
                spelled_all = spelled_all && spelled.error.empty();
                parameters += (parameters.empty() ? "" : ", ") + spelled.text;
            }
            if (function->isVariadic())
                parameters += parameters.empty() ? "..." : ", ...";
            parameters = "(" + (parameters.empty() ? std::string("void") : parameters) + ")";
            const std::string name = cxx_name(function->getName().str());
            const TypeSpelling declaration = spell(function->getReturnType(), name + parameters);
            if (spelled_all && declaration.error.empty())
                result_.defined_functions[function->getName().str()] = {
                    declaration.text, parameters, c_prototype(function),
                    function->getReturnType().getCanonicalType().getAsString()};
        }
        for (const auto& [name, definitions] : tentative) {
            const auto owner = program_.defined_in.find(name);
            const bool defined_elsewhere = owner != program_.defined_in.end() && owner->second != result_.source;
            const bool stays = !defined_elsewhere && !result_.defined_globals.at(name);
            for (std::size_t i = stays ? 1 : 0; i < definitions.size(); ++i)
                made_declarations_.insert(definitions[i]);
        }
    }

    // A function's prototype in C, where its types are integers and pointers to them.
    std::string c_prototype(const clang::FunctionDecl* function) const
    {
        if (!function->hasWrittenPrototype())
            return {};
        const auto plain = [](clang::QualType type) {
            type = type.getCanonicalType();
            while (type->isPointerType())
                type = type->getPointeeType().getCanonicalType();
            return type->isBuiltinType();
        };
        if (!plain(function->getReturnType()))
            return {};
        for (const clang::ParmVarDecl* parameter : function->parameters())
            if (!plain(parameter->getType()))
                return {};
        std::string text;
        llvm::raw_string_ostream out(text);
        function->getType().getCanonicalType().print(out, clang::PrintingPolicy(context_.getLangOpts()),
                                                     function->getName());
        return out.str();
    }

    // A definition made a declaration is written `extern`: in a declaration of its own or of a far
    // type (spelled a declarator at a time) by its storage class, in a declaration whose
    // declarators all become declarations by an `extern` in front, and otherwise spelled again a
    // declarator at a time.
    void plan_made_declarations()
    {
        for (const auto& [begin, group] : declaration_groups_) {
            std::size_t made = 0;
            for (const clang::NamedDecl* decl : group)
                if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl); variable && made_declarations_.count(variable))
                    ++made;
            if (made == 0 || far_groups_.count(begin))
                continue;
            if (made == group.size())
                extern_edits_.push_back({begin, begin, "extern "});
            else
                far_groups_.insert(begin);
        }
    }

    // `char far *a, *b;`: the DOS compilers bound far to its own declarator, so b is near; the
    // parser's reading puts it in the specifiers, for both. Such a line is written as one
    // declaration a declarator, far where it was written (`char far *a; char *b;`), and the
    // source parsed again, so that every use of b is a near pointer's. Gives whether it did.
    bool respell_shared_far()
    {
        std::vector<Edit> splits;
        for (const auto& [begin, group] : declaration_groups_) {
            if (group.size() < 2 || llvm::isa<clang::ParmVarDecl>(group.front()) || for_inits_.count(begin))
                continue;
            bool in_file = true;
            for (const clang::NamedDecl* decl : group)
                in_file = in_file && decl->getLocation().isFileID() && decl->getBeginLoc().isFileID() &&
                          decl->getEndLoc().isFileID();
            if (!in_file)
                continue;
            Edit whole;
            if (!span(SourceRange(group.front()->getBeginLoc(), group.back()->getEndLoc()), whole, true))
                continue;
            whole.end = declarator_end(group.back(), whole.end);
            // The specifiers: up to the first declarator's first `*`, `(` or name.
            const unsigned name = sources_.getFileOffset(sources_.getSpellingLoc(group.front()->getLocation()));
            std::vector<std::pair<unsigned, unsigned>> far_words_here;
            unsigned declarator = whole.end;
            bool defines_type = false;
            int depth = 0;
            for_each_token(whole.begin, whole.end, [&](const clang::Token& token, unsigned at) {
                if (token.is(clang::tok::l_brace))
                    ++depth, defines_type = true;
                else if (token.is(clang::tok::r_brace))
                    --depth;
                else if (depth == 0 && (token.isOneOf(clang::tok::star, clang::tok::l_paren) || at == name)) {
                    declarator = at;
                    return false;
                } else if (depth == 0 && token.is(clang::tok::raw_identifier) && far_words.count(token.getRawIdentifier().str()))
                    far_words_here.emplace_back(at, token.getLength());
                return true;
            });
            if (far_words_here.empty())
                continue;
            if (defines_type) {
                error(group.front()->getLocation(), "far in the specifiers of a declaration of several declarators that "
                                                    "also defines its type (define the type first)");
                continue;
            }
            // The declarators, between the commas outside brackets.
            std::vector<unsigned> commas;
            depth = 0;
            for_each_token(declarator, whole.end, [&](const clang::Token& token, unsigned at) {
                if (token.isOneOf(clang::tok::l_paren, clang::tok::l_square, clang::tok::l_brace))
                    ++depth;
                else if (token.isOneOf(clang::tok::r_paren, clang::tok::r_square, clang::tok::r_brace))
                    --depth;
                else if (depth == 0 && token.is(clang::tok::comma))
                    commas.push_back(at);
                return true;
            });
            if (commas.size() + 1 != group.size())
                continue;
            const std::string specifiers = text_.substr(whole.begin, declarator - whole.begin).str();
            std::string near_specifiers = specifiers;
            for (const auto& [at, length] : far_words_here)
                near_specifiers.replace(at - whole.begin, length, std::string(length, ' '));
            std::string text = specifiers;
            unsigned from = declarator;
            for (std::size_t i = 0; i <= commas.size(); ++i) {
                const unsigned to = i < commas.size() ? commas[i] : whole.end;
                text += (i == 0 ? "" : "; " + near_specifiers) + text_.substr(from, to - from).str();
                from = to + 1;
            }
            splits.push_back({whole.begin, whole.end, text});
        }
        if (splits.empty() || !result_.errors.empty())
            return false;
        std::string respelled = text_.str();
        std::sort(splits.begin(), splits.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
        for (const Edit& split : splits)
            respelled.replace(split.begin, split.end - split.begin, split.text);
        result_.respelled = respelled;
        return true;
    }

    // Where a declarator without an initialiser ends: the parser's range of `int (far *rows)[80]`
    // stops at the name, before `)[80]`. Up to the `;`, `,` or `=` that ends it, outside the
    // brackets the declarator opens after its name.
    unsigned declarator_end(const clang::NamedDecl* decl, unsigned end)
    {
        if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl); variable && variable->getInit() != nullptr)
            return end;
        if ((!llvm::isa<clang::VarDecl>(decl) && !llvm::isa<clang::FieldDecl>(decl) && !llvm::isa<clang::TypedefDecl>(decl)) ||
            llvm::isa<clang::ParmVarDecl>(decl))
            return end;
        int depth = 0;
        int lowest = 0;
        unsigned last = end;
        for_each_token(end, static_cast<unsigned>(text_.size()), [&](const clang::Token& token, unsigned at) {
            if (token.isOneOf(clang::tok::semi, clang::tok::comma, clang::tok::equal, clang::tok::l_brace, clang::tok::colon) &&
                depth == lowest)
                return false;
            if (token.isOneOf(clang::tok::l_paren, clang::tok::l_square))
                ++depth;
            else if (token.isOneOf(clang::tok::r_paren, clang::tok::r_square))
                lowest = std::min(lowest, --depth);
            last = at + token.getLength();
            return true;
        });
        return last;
    }

    // Calls visit(token, offset) for each raw token of the main file in [begin, end), until it
    // returns false.
    template <typename Visit>
    void for_each_token(unsigned begin, unsigned end, Visit visit)
    {
        const SourceLocation start = sources_.getLocForStartOfFile(main_);
        clang::Lexer lexer(start, context_.getLangOpts(), text_.begin(), text_.begin() + begin, text_.end());
        clang::Token token;
        while (!lexer.LexFromRawLexer(token) || token.isNot(clang::tok::eof)) {
            const unsigned at = sources_.getFileOffset(token.getLocation());
            if (at >= end || token.is(clang::tok::eof) || !visit(token, at))
                return;
        }
    }

    // Declarations of the library (the parser's DOS headers) are reached as dos_library's.
    bool from_library(const clang::Decl* decl) const
    {
        if (decl == nullptr)
            return false;
        if (sources_.isInSystemHeader(sources_.getSpellingLoc(decl->getLocation())))
            return true;
        // Called without its header: declared implicitly, and defined nowhere in the program.
        if (const auto* function = llvm::dyn_cast<clang::FunctionDecl>(decl))
            return function->getMostRecentDecl()->isImplicit() && function->getDefinition() == nullptr &&
                   library_.count(function->getName().str()) > 0;
        return false;
    }

    bool shouldVisitImplicitCode() const { return false; }

    bool TraverseDecl(clang::Decl* decl)
    {
        if (decl == nullptr)
            return true;
        if (!llvm::isa<clang::TranslationUnitDecl>(decl) && !in_main(decl->getLocation()) && !decl->isImplicit())
            return true;
        if (decl->getDeclContext() != nullptr && decl->getDeclContext()->isTranslationUnit() &&
            !llvm::isa<clang::TranslationUnitDecl>(decl))
            top_level_ = decl;
        return clang::RecursiveASTVisitor<Translator>::TraverseDecl(decl);
    }

    // int, unsigned, short and long take the DOS compilers' widths.
    bool VisitBuiltinTypeLoc(clang::BuiltinTypeLoc type)
    {
        switch (type.getTypePtr()->getKind()) {
        case clang::BuiltinType::Short:
        case clang::BuiltinType::Int:
        case clang::BuiltinType::UShort:
        case clang::BuiltinType::UInt:
        case clang::BuiltinType::Long:
        case clang::BuiltinType::ULong:
            break;
        default:
            return true;
        }
        const SourceRange range = type.getSourceRange();
        if (range.isInvalid() || (range.getBegin() == range.getEnd() && is_implicit_int(range.getBegin())))
            return true;
        Edit edit;
        if (span(range, edit, /*quiet=*/true)) {
            edit.text = spell(clang::QualType(type.getTypePtr(), 0), "").text;
            // C89's implicit int (`main()`, `static count;`) has no word of its own: it is placed
            // where the declaration starts.
            static const std::set<std::string> type_words = {"int", "unsigned", "signed", "short", "long"};
            const SourceLocation at = sources_.getSpellingLoc(range.getBegin());
            const std::string first =
                text_.substr(sources_.getFileOffset(at), clang::Lexer::MeasureTokenLength(at, sources_, context_.getLangOpts())).str();
            if (!type_words.count(first)) {
                edit.end = edit.begin;
                edit.text += " ";
            }
            token_edits_.push_back(edit);
        }
        return true;
    }

    // The pointer's own far tag, wherever it is written, must be inside a declaration or a type
    // the translation spells again.
    bool VisitPointerTypeLoc(clang::PointerTypeLoc pointer)
    {
        clang::TypeLoc pointee = pointer.getPointeeLoc();
        while (auto paren = pointee.getAs<clang::ParenTypeLoc>())
            pointee = paren.getInnerLoc();
        const auto macro = pointee.getAs<clang::MacroQualifiedTypeLoc>();
        if (!macro || pointer.getTypePtr()->getPointeeType()->isFunctionType())
            return true;
        if (const auto* record = pointer.getTypePtr()->getPointeeType()->getAsRecordDecl())
            far_records_.insert(llvm::cast<clang::RecordDecl>(record->getCanonicalDecl()));
        const SourceLocation at = sources_.getSpellingLoc(macro.getExpansionLoc());
        if (sources_.getFileID(at) == main_)
            tagged_words_.insert(sources_.getFileOffset(at));
        return true;
    }

    // The same through a typedef of an enum (`typedef enum { A, B } mode; mode m;`). A typedef
    // of the library's (time_t, size_t) is dos_library's: the host's C library has its own.
    bool VisitTypedefTypeLoc(clang::TypedefTypeLoc type)
    {
        if (from_library(type.getTypedefNameDecl())) {
            const SourceLocation at = sources_.getSpellingLoc(type.getNameLoc());
            if (sources_.getFileID(at) == main_) {
                const unsigned offset = sources_.getFileOffset(at);
                token_edits_.push_back({offset, offset, "dos_library::"});
            }
            return true;
        }
        if (!type.getTypePtr()->isEnumeralType())
            return true;
        Edit edit;
        if (span(type.getSourceRange(), edit, true)) {
            edit.text = "int16_t";
            token_edits_.push_back(edit);
        }
        return true;
    }

    // An enum object is an int of the DOS compilers, and C lets it take part in arithmetic.
    bool VisitElaboratedTypeLoc(clang::ElaboratedTypeLoc type)
    {
        const clang::ElaboratedType* elaborated = type.getTypePtr();
        if (!elaborated->getNamedType()->isEnumeralType() || elaborated->getOwnedTagDecl() != nullptr)
            return true;
        Edit edit;
        if (span(type.getSourceRange(), edit, true)) {
            edit.text = "int16_t";
            token_edits_.push_back(edit);
        }
        return true;
    }

    bool VisitVAArgExpr(clang::VAArgExpr* expression)
    {
        // va_arg of an int or shorter reads the promoted argument, an int on the host.
        const clang::QualType type = expression->getWrittenTypeInfo()->getType();
        if (type->isIntegerType() && context_.getTypeSize(type) <= 16) {
            Edit edit;
            if (span(expression->getWrittenTypeInfo()->getTypeLoc().getSourceRange(), edit)) {
                edit.text = type->isSignedIntegerType() ? "int" : "unsigned";
                regions_.push_back(edit);
            }
        }
        return true;
    }

    // A string literal is an array of char in C, const char in C++: where the program makes one a
    // pointer to char it may write through (`char *name = argc > 1 ? argv[1] : "PIC.RAW";`, a
    // return, an argument, `void *`), the C++ takes it so by a cast. Where a const pointer or a far
    // one is made of it, or an array is filled from it, it stays as it is.
    bool VisitStringLiteral(clang::StringLiteral* literal)
    {
        const clang::Expr* at = literal;
        clang::QualType target;
        for (int depth = 0; depth < 8; ++depth) {
            const auto parents = context_.getParents(*at);
            if (parents.empty())
                break;
            if (const auto* paren = parents[0].get<clang::ParenExpr>()) {
                at = paren;
                continue;
            }
            if (const auto* choice = parents[0].get<clang::ConditionalOperator>(); choice != nullptr && choice->getCond() != at) {
                target = choice->getType();
                at = choice;
                continue;
            }
            const auto* cast = parents[0].get<clang::ImplicitCastExpr>();
            if (cast == nullptr)
                break;
            target = cast->getType();
            at = cast;
        }
        // A far pointer made of it (which the parser's C shows as no conversion) is its far copy,
        // made where a near address made far is looked for.
        if (const std::optional<clang::QualType> destination = destination_of(at);
            destination && pointer_kind(*destination) != PointerKind::near)
            return true;
        if (target.isNull() || !target->isPointerType() || target->isFunctionPointerType() ||
            pointer_kind(target) != PointerKind::near || target->getPointeeType().isConstQualified())
            return true;
        Edit edit;
        if (span(literal->getSourceRange(), edit, true))
            wrap(literal, "(" + spell(target, "").text + ")(", ")");
        return true;
    }

    // The type an expression initialises, is assigned to, returned as or passed as.
    std::optional<clang::QualType> destination_of(const clang::Expr* expression)
    {
        const auto parents = context_.getParents(*expression);
        if (parents.empty())
            return std::nullopt;
        if (const auto* variable = parents[0].get<clang::VarDecl>())
            return variable->getType();
        if (const auto* list = parents[0].get<clang::InitListExpr>()) {
            if (const auto* array = context_.getAsArrayType(list->getType()))
                return array->getElementType();
            return std::nullopt;
        }
        if (const auto* assignment = parents[0].get<clang::BinaryOperator>();
            assignment != nullptr && assignment->getOpcode() == clang::BO_Assign && assignment->getRHS() == expression)
            return assignment->getLHS()->getType();
        if (parents[0].get<clang::ReturnStmt>() != nullptr && current_function_ != nullptr)
            return current_function_->getReturnType();
        if (const auto* call = parents[0].get<clang::CallExpr>()) {
            const clang::FunctionDecl* callee = call->getDirectCallee();
            for (unsigned i = 0; callee != nullptr && i < call->getNumArgs() && i < callee->getNumParams(); ++i)
                if (call->getArg(i) == expression)
                    return callee->getParamDecl(i)->getType();
        }
        return std::nullopt;
    }

    bool VisitIntegerLiteral(clang::IntegerLiteral* literal)
    {
        // 1000L is a 32-bit long of the DOS compilers; the host's long is 64 bits, which printf's %ld
        // of the program would not expect.
        const SourceLocation at = sources_.getSpellingLoc(literal->getLocation());
        if (sources_.getFileID(at) != main_)
            return true;
        const unsigned offset = sources_.getFileOffset(at);
        const unsigned length = clang::Lexer::MeasureTokenLength(at, sources_, context_.getLangOpts());
        const std::string token = text_.substr(offset, length).str();
        std::string kept;
        for (const char c : token)
            if (c != 'l' && c != 'L')
                kept += c;
        if (kept.size() != token.size() && literal->getValue().getZExtValue() <= 0xFFFFFFFFu)
            add_token_edit(offset, offset + length, kept);
        return true;
    }

    bool VisitDeclRefExpr(clang::DeclRefExpr* reference)
    {
        const clang::ValueDecl* decl = reference->getDecl();
        if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl); variable && kept_.count(variable))
            VisitDeclRefExprKept(reference);
        if (from_library(decl) && (llvm::isa<clang::FunctionDecl>(decl) || llvm::isa<clang::VarDecl>(decl))) {
            const SourceLocation at = sources_.getSpellingLoc(reference->getLocation());
            if (sources_.getFileID(at) == main_) {
                const unsigned offset = sources_.getFileOffset(at);
                if (const char* far_name = far_heap_name(reference))
                    add_token_edit(offset, offset + static_cast<unsigned>(decl->getName().size()),
                                   std::string("dos_library::") + far_name);
                else
                    expression_edits_.push_back({offset, offset, "dos_library::"});
            }
        }
        return true;
    }

    bool VisitCallExpr(clang::CallExpr* call)
    {
        const clang::FunctionDecl* callee = call->getDirectCallee();
        if (callee != nullptr && callee->isImplicit() && !from_library(callee))
            declare_before_use(call, callee);
        if (callee != nullptr && from_library(callee) && callee->getName() == "_chain_intr")
            return_after(call);
        const clang::FunctionProtoType* proto = nullptr;
        if (callee != nullptr)
            proto = callee->getType()->getAs<clang::FunctionProtoType>();
        else if (const clang::QualType type = call->getCallee()->getType(); !type.isNull())
            if (const auto* pointer = type->getAs<clang::PointerType>())
                proto = pointer->getPointeeType()->getAs<clang::FunctionProtoType>();
        if (proto == nullptr)
            return true;
        // printf's family: what each argument after the format is for, from a literal format.
        std::vector<char> conversions;
        bool literal_format = false;
        const int format_index = callee != nullptr && from_library(callee) ? printf_format_index(callee->getName()) : -1;
        if (format_index >= 0 && static_cast<unsigned>(format_index) < call->getNumArgs())
            if (const auto* format = llvm::dyn_cast<clang::StringLiteral>(call->getArg(format_index)->IgnoreParenImpCasts())) {
                literal_format = true;
                conversions = printf_conversions(format->getString().str());
            }
        for (unsigned i = 0; i < call->getNumArgs(); ++i) {
            const clang::Expr* argument = call->getArg(i);
            if (callee != nullptr && from_library(callee))
                library_arguments_.insert(argument);
            if (i < proto->getNumParams()) {
                // The library's far parameters take the program's own data as it is: the C++
                // library has their near forms. FP_SEG and FP_OFF give its address, which
                // only an object kept in far memory has.
                const bool library = callee != nullptr && from_library(callee) && callee->getName() != "FP_SEG" &&
                                     callee->getName() != "FP_OFF";
                if (!library)
                    check_near_to_far(argument, proto->getParamType(i));
                else if (far_text_for_library(argument, proto->getParamType(i)))
                    wrap(argument->IgnoreImpCasts(), "dos_library::far_text_argument(", ")");
                continue;
            }
            if (format_index >= 0 && far_lvalue(argument->IgnoreImpCasts()) &&
                pointer_kind(argument->IgnoreImpCasts()->getType()) != PointerKind::near) {
                // A far pointer kept in far memory (a member of a far struct): its value first.
                const clang::Expr* bare = argument->IgnoreImpCasts();
                const std::string type = spell(bare->getType().getUnqualifiedType(), "").text;
                const std::size_t slot = i - proto->getNumParams();
                if (literal_format && slot < conversions.size() && conversions[slot] == 's')
                    wrap(bare, "dos_library::far_text_argument((" + type + ")(", "))");
                else
                    wrap(bare, "((" + type + ")(", ")).bits()");
                continue;
            }
            if (format_index >= 0 && (pointer_kind(argument->IgnoreImpCasts()->getType()) != PointerKind::near ||
                                      far_array(argument))) {
                const std::size_t slot = i - proto->getNumParams();
                if (!literal_format) {
                    error(argument->getBeginLoc(), "a far pointer passed to " + callee->getName().str() +
                                                       " with a format that is not a literal");
                } else if (slot < conversions.size() && conversions[slot] == 's') {
                    wrap(argument->IgnoreImpCasts(), "dos_library::far_text_argument(", ")");
                } else {
                    wrap(argument->IgnoreImpCasts(), "(", ").bits()");
                }
                continue;
            }
            // A far element passed through ... is its value, as the C compiler loaded it.
            const clang::Expr* bare = argument->IgnoreImpCasts();
            const clang::VarDecl* object = object_of(bare);
            const bool kept_value = object != nullptr && kept_.count(object) && !bare->getType()->isArrayType() &&
                                    !bare->getType()->isPointerType() && !llvm::isa<clang::UnaryOperator>(bare->IgnoreParens());
            const bool far_value = far_lvalue(bare) && !bare->getType()->isArrayType() && !bare->getType()->isRecordType();
            // A pseudo-register (_AX) is the register's value.
            const auto* named = llvm::dyn_cast<clang::DeclRefExpr>(bare->IgnoreParens());
            const bool register_value = named != nullptr && from_library(named->getDecl()) &&
                                        llvm::isa<clang::VarDecl>(named->getDecl()) && bare->getType()->isIntegerType();
            if ((is_far_element(bare->getType()) || kept_value || far_value || register_value) &&
                (!bare->getType()->isPointerType() || (far_value && pointer_kind(bare->getType()) == PointerKind::near))) {
                wrap(bare, "(" + spell(bare->getType().getUnqualifiedType().getCanonicalType(), "").text + ")(", ")");
            } else if (pointer_kind(bare->getType()) != PointerKind::near) {
                // A far pointer goes as its 32 bits, segment high, as %Fp and %Fs read it.
                wrap(bare, "(", ").bits()");
            }
        }
        return true;
    }

    // A text the model makes far (`char *name` of the large model) handed to the library's
    // `const char *` (a format, a file name, a mode): the C++ library reads host text, a copy.
    bool far_text_for_library(const clang::Expr* argument, clang::QualType parameter) const
    {
        const clang::QualType from = argument->IgnoreImpCasts()->getType();
        if (!data_pointers_far() || !parameter->isPointerType() || pointer_kind(from) == PointerKind::near)
            return false;
        const clang::QualType pointee = parameter->getPointeeType();
        return pointee.isConstQualified() && pointee->isCharType();
    }

    // In the compact, large and huge models malloc, calloc and realloc give far memory, and free
    // and realloc take it: the far heap's functions, but for a block the program keeps a struct
    // in (`IMAGE *image = malloc(sizeof(IMAGE))`: a struct stays on the host).
    const char* far_heap_name(const clang::DeclRefExpr* reference)
    {
        if (!data_pointers_far())
            return nullptr;
        static const std::map<std::string, const char*> far_heap = {
            {"malloc", "farmalloc"}, {"calloc", "farcalloc"}, {"realloc", "farrealloc"}, {"free", "farfree"}};
        const auto found = far_heap.find(reference->getDecl()->getName().str());
        if (found == far_heap.end())
            return nullptr;
        const clang::CallExpr* call = call_of(reference);
        if (call == nullptr)
            return nullptr;
        if (found->first == "free" || found->first == "realloc")
            return call->getNumArgs() > 0 &&
                           pointer_kind(call->getArg(0)->IgnoreParenImpCasts()->getType()) != PointerKind::near
                       ? found->second
                       : nullptr;
        return heap_block_near(call) ? nullptr : found->second;
    }

    const clang::CallExpr* call_of(const clang::Expr* callee)
    {
        const clang::Expr* at = callee;
        for (int depth = 0; depth < 3; ++depth) {
            const auto parents = context_.getParents(*at);
            if (parents.empty())
                return nullptr;
            if (const auto* call = parents[0].get<clang::CallExpr>())
                return call->getCallee()->IgnoreParenImpCasts() == callee ? call : nullptr;
            at = parents[0].get<clang::Expr>();
            if (at == nullptr)
                return nullptr;
        }
        return nullptr;
    }

    // Whether the block a heap call gives is made a near pointer where it is used (the first
    // conversion around the call).
    bool heap_block_near(const clang::Expr* call)
    {
        const clang::Expr* at = call;
        for (int depth = 0; depth < 8; ++depth) {
            const auto parents = context_.getParents(*at);
            if (parents.empty())
                return false;
            if (const auto* cast = parents[0].get<clang::CastExpr>()) {
                const clang::QualType to = cast->getType();
                if (to->isPointerType() && !to->getPointeeType()->isVoidType())
                    return pointer_kind(to) == PointerKind::near;
            } else if (parents[0].get<clang::ParenExpr>() == nullptr) {
                return false;
            }
            at = parents[0].get<clang::Expr>();
        }
        return false;
    }

    bool host_heap_block(const clang::Expr* expression)
    {
        const auto* call = llvm::dyn_cast<clang::CallExpr>(expression->IgnoreParenImpCasts());
        const clang::FunctionDecl* callee = call != nullptr ? call->getDirectCallee() : nullptr;
        if (callee == nullptr || !from_library(callee))
            return false;
        const std::string name = callee->getName().str();
        return data_pointers_far() && (name == "malloc" || name == "calloc" || name == "realloc") && heap_block_near(call);
    }

    // Whether C++ refuses to convert a pointer of one type to the other without a cast.
    bool cxx_refuses(clang::QualType from, clang::QualType to) const
    {
        const clang::QualType source = from->getPointeeType();
        const clang::QualType target = to->getPointeeType();
        if (target->isVoidType())
            return !target.isAtLeastAsQualifiedAs(source);
        return !context_.hasSameUnqualifiedType(source, target) || !target.isAtLeastAsQualifiedAs(source);
    }

    static int printf_format_index(llvm::StringRef name)
    {
        if (name == "printf" || name == "cprintf")
            return 0;
        if (name == "sprintf" || name == "fprintf")
            return 1;
        return -1;
    }

    // The conversion letter each argument after a printf format feeds ('*' for a width).
    static std::vector<char> printf_conversions(const std::string& format)
    {
        std::vector<char> conversions;
        for (std::size_t i = 0; i < format.size(); ++i) {
            if (format[i] != '%')
                continue;
            ++i;
            if (i < format.size() && format[i] == '%')
                continue;
            while (i < format.size() && std::strchr("-+ #0123456789.*hlLFN", format[i]) != nullptr) {
                if (format[i] == '*')
                    conversions.push_back('*');
                ++i;
            }
            if (i < format.size())
                conversions.push_back(format[i]);
        }
        return conversions;
    }

    bool VisitImplicitCastExpr(clang::ImplicitCastExpr* cast)
    {
        const clang::Expr* source = cast->getSubExpr();
        const clang::QualType to = cast->getType();
        if (sources_.getFileID(sources_.getExpansionLoc(cast->getBeginLoc())) != main_)
            return true;
        switch (cast->getCastKind()) {
        case clang::CK_IntegralCast:
            if (sixteen_bits(to, context_) && to->isUnsignedIntegerType() && sixteen_bits(source->getType(), context_) &&
                source->getType()->isSignedIntegerType() && !source->isIntegerConstantExpr(context_))
                wrap_sixteen(source, to);
            break;
        case clang::CK_NullToPointer:
            if (pointer_kind(to) != PointerKind::near)
                replace(source, "nullptr");
            break;
        case clang::CK_BitCast:
        case clang::CK_NoOp: {
            // void * and void far * convert to any object pointer in C, not in C++.
            const clang::QualType from = source->getType();
            // A far address in a near pointer (`char far *a, *b; b = farmalloc(n);`) would lose its
            // segment, as the DOS compiler's conversion did. The library's own calls have far forms.
            if (from->isPointerType() && to->isPointerType() && pointer_kind(from) != PointerKind::near &&
                pointer_kind(to) == PointerKind::near && !to->isFunctionPointerType() && !library_arguments_.count(cast) &&
                !source->isNullPointerConstant(context_, clang::Expr::NPC_ValueDependentIsNull) && !host_heap_block(source)) {
                error(cast->getBeginLoc(), "a far pointer made near: near pointers reach the program's own data only" +
                                               std::string(data_pointers_far() ? " (in this memory model a pointer to a "
                                                                                 "struct, a pointer or an enum stays near)"
                                                                               : ""));
                break;
            }
            if (from->isPointerType() && to->isPointerType() && from->getPointeeType()->isVoidType() &&
                !to->getPointeeType()->isVoidType() && !source->isNullPointerConstant(context_, clang::Expr::NPC_ValueDependentIsNull)) {
                wrap(source, "(" + spell(to, "").text + ")(", ")");
                break;
            }
            // C converts between near pointers to other types with a warning (char * and unsigned
            // char *, a comparison of void * for qsort's const void *), and drops a const; C++ needs
            // the cast.
            if (from->isPointerType() && to->isPointerType() && pointer_kind(from) == PointerKind::near &&
                pointer_kind(to) == PointerKind::near && (!library_arguments_.count(cast) || to->isFunctionPointerType()) &&
                cxx_refuses(from, to) &&
                !source->isNullPointerConstant(context_, clang::Expr::NPC_ValueDependentIsNull)) {
                Edit edit;
                if (span(source->getSourceRange(), edit, true))
                    wrap(source, "(" + spell(to, "").text + ")(", ")");
            }
            break;
        }
        case clang::CK_IntegralToPointer:
            if (pointer_kind(to) != PointerKind::near)
                wrap(source, spell(to, "").text + "::from_bits(", ")");
            else
                error(cast->getBeginLoc(), "an integer made a near pointer: near pointers reach the program's own "
                                           "data only (make it a far pointer)");
            break;
        default:
            break;
        }
        return true;
    }

    bool VisitCStyleCastExpr(clang::CStyleCastExpr* cast)
    {
        if (!in_main(cast->getLParenLoc()))
            return true;
        const clang::QualType to = cast->getTypeAsWritten();
        const clang::Expr* source = cast->getSubExpr();
        const clang::QualType from = source->IgnoreImpCasts()->getType();
        const SourceRange written(cast->getLParenLoc(), cast->getRParenLoc());
        const bool far_to = pointer_kind(to) != PointerKind::near;
        const bool far_from = pointer_kind(from) != PointerKind::near;
        if (far_to && from->isIntegerType()) {
            replace_range(written, spell(to, "").text + "::from_bits(");
            insert_after(source, ")");
        } else if (far_to && far_array(source)) {
            replace_range(written, "(" + spell(to, "").text + ")");
        } else if (far_to && near_data_pointer(from)) {
            replace_range(written, "(" + spell(to, "").text + ")");
            near_made_far(source, cast->getBeginLoc(), to);
        } else if (!far_to && far_from && to->isIntegerType()) {
            replace_range(written, "(" + spell(to, "").text + ")(");
            insert_after(source, ").bits()");
        } else if (to->isPointerType() && !far_to && !to->isFunctionPointerType() && from->isIntegerType() &&
                   !source->isNullPointerConstant(context_, clang::Expr::NPC_ValueDependentIsNull)) {
            error(cast->getBeginLoc(), "an integer made a near pointer: near pointers reach the program's own data only "
                                       "(make it a far pointer)");
        } else if (to->isIntegerType() && near_data_pointer(from)) {
            // (unsigned)message: a small model program's offset in DS, which the kept object has.
            if (const clang::VarDecl* variable = object_of(source); variable && kept_.count(variable)) {
                far_address(source);
                replace_range(written, "(" + spell(to, "").text + ")(");
                insert_after(source, ").offset()");
            } else {
                error(cast->getBeginLoc(), "a near pointer made an integer: only the program's own objects have an "
                                           "offset in DS here");
            }
        } else if (!far_to && far_from && to->isPointerType() && !host_heap_block(source)) {
            error(cast->getBeginLoc(), "a far pointer made near: near pointers reach the program's own data only");
        } else if (mentions_far(to)) {
            replace_range(written, "(" + spell(to, "").text + ")");
        }
        return true;
    }

    // A member of a struct in far memory: `s->x` is pc::far_arrow<int16_t>(s, 4), `s[i].x` and
    // `(*s).x` pc::far_dot<int16_t>(s[i], 4), at the member's offset in the DOS layout.
    bool VisitMemberExpr(clang::MemberExpr* member)
    {
        const auto* field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
        if (field == nullptr)
            return true;
        const bool in_macro = in_definition(member->getOperatorLoc());
        if (!far_member(member)) {
            if (in_macro)
                near_members_in_macros_.insert(sources_.getFileOffset(sources_.getSpellingLoc(member->getOperatorLoc())));
            return true;
        }
        const clang::RecordDecl* record = field->getParent();
        far_records_.insert(llvm::cast<clang::RecordDecl>(record->getCanonicalDecl()));
        const DosShape& shape = shape_of(record);
        if (!shape.error.empty())
            return true;  // said where the struct is defined
        unsigned offset = 0;
        for (const DosMember& laid : shape.members)
            if (laid.field == field)
                offset = laid.offset;
        const TypeSpelling type = spell_far_element(field->getType(), context_);
        if (!type.error.empty()) {
            error(member->getMemberLoc(), type.error + " cannot be translated");
            return true;
        }
        const std::string opening = std::string(member->isArrow() ? "pc::far_arrow<" : "pc::far_dot<") + type.text + ">(";
        const std::string closing = ", " + std::to_string(offset) + ")";
        const SourceLocation op = member->getOperatorLoc();
        std::optional<unsigned> begin;
        std::optional<unsigned> op_offset;
        std::optional<unsigned> end;
        if (in_macro) {
            // In a macro's definition: once for all its uses, which must all reach this member far.
            const unsigned at = sources_.getFileOffset(sources_.getSpellingLoc(op));
            const auto definition = definition_range(at);
            begin = offset_in_definition(member->getBase()->getBeginLoc(), definition, false);
            op_offset = at;
            end = offset_in_definition(member->getMemberLoc(), definition, true);
            far_members_in_macros_[at].insert(opening + closing);
        } else {
            Edit base;
            Edit name;
            if (span(member->getBase()->getSourceRange(), base, true) && span(SourceRange(op, member->getMemberLoc()), name, true) &&
                base.end <= name.begin) {
                begin = base.begin;
                op_offset = name.begin;
                end = name.end;
            }
        }
        if (!begin || !op_offset || !end || *begin > *op_offset || *op_offset >= *end) {
            error(op, "a member of a struct in far memory reached in a construct of macros the translation cannot "
                      "place (write the member's access in one macro's definition or outside macros)");
            return true;
        }
        if (!macro_edits_.insert({*begin, *end, opening}).second)
            return true;
        expression_edits_.push_back({*begin, *begin, opening, *end, closing});
        regions_.push_back({*op_offset, *end, closing});
        return true;
    }

    // Whether an lvalue lives in far memory: *p, p[i], p->m of a far pointer p, and s.m of such an
    // lvalue s (a member array among them, whose elements are then far too).
    bool far_lvalue(const clang::Expr* expression) const
    {
        const clang::Expr* bare = expression->IgnoreParens();
        const auto far_address = [&](const clang::Expr* pointer) {
            const clang::Expr* inner = pointer->IgnoreParenImpCasts();
            return pointer_kind(inner->getType()) != PointerKind::near || (inner->getType()->isArrayType() && far_lvalue(inner));
        };
        if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(bare))
            return unary->getOpcode() == clang::UO_Deref && far_address(unary->getSubExpr());
        if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(bare))
            return far_address(subscript->getBase());
        if (const auto* member = llvm::dyn_cast<clang::MemberExpr>(bare))
            return far_member(member);
        return false;
    }
    bool far_member(const clang::MemberExpr* member) const
    {
        const clang::Expr* base = member->getBase()->IgnoreParenImpCasts();
        if (member->isArrow())
            return pointer_kind(base->getType()) != PointerKind::near;
        return far_lvalue(base);
    }
    // An array that lives in far memory (a member array of a far struct), which decays to a far
    // pointer, or the address of something in far memory (`&s->next`), which is a far pointer.
    bool far_array(const clang::Expr* expression) const
    {
        const clang::Expr* bare = expression->IgnoreParenImpCasts();
        if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(bare); unary && unary->getOpcode() == clang::UO_AddrOf)
            return far_lvalue(unary->getSubExpr());
        return bare->getType()->isArrayType() && far_lvalue(bare);
    }

    const DosShape& shape_of(const clang::RecordDecl* record)
    {
        const auto* key = llvm::cast<clang::RecordDecl>(record->getCanonicalDecl());
        auto found = shapes_.find(key);
        if (found == shapes_.end())
            found = shapes_.emplace(key, dos_shape(key, context_)).first;
        return found->second;
    }

    // Whether a sizeof sizes far memory: an argument (or a product in one) of farmalloc and its
    // kind, of the _f functions, or of memcpy, fread and their kind when they are given a far
    // pointer; or it is printed.
    bool sizes_far_memory(const clang::Expr* expression)
    {
        static const std::set<std::string> far_calls = {"farmalloc", "farcalloc", "farrealloc", "_fmalloc", "_fcalloc",
                                                        "_frealloc", "_fmemcpy", "_fmemmove", "_fmemset", "_fmemcmp",
                                                        "movedata", "_fmemccpy"};
        static const std::set<std::string> either_calls = {"fread", "fwrite", "memcpy", "memmove", "memset", "memcmp"};
        const clang::Expr* at = expression;
        for (int depth = 0; depth < 12; ++depth) {
            const auto parents = context_.getParents(*at);
            if (parents.empty())
                return false;
            if (const auto* call = parents[0].get<clang::CallExpr>()) {
                const clang::FunctionDecl* callee = call->getDirectCallee();
                if (callee == nullptr || !from_library(callee))
                    return false;
                const std::string name = callee->getName().str();
                // Printed, a size is the DOS one too: it sizes nothing on the host.
                if (far_calls.count(name) || printf_format_index(name) >= 0)
                    return true;
                if (!either_calls.count(name))
                    return false;
                for (const clang::Expr* argument : call->arguments())
                    if (pointer_kind(argument->IgnoreParenImpCasts()->getType()) != PointerKind::near || far_array(argument))
                        return true;
                return false;
            }
            const auto* next = parents[0].get<clang::Expr>();
            if (next == nullptr || !(llvm::isa<clang::ParenExpr>(next) || llvm::isa<clang::ImplicitCastExpr>(next) ||
                                     llvm::isa<clang::CStyleCastExpr>(next) || llvm::isa<clang::BinaryOperator>(next)))
                return false;
            at = next;
        }
        return false;
    }

    // sizeof of something in far memory, or of a struct where the size is of far memory, is its
    // size in the DOS layout (elsewhere a struct's size is the host's, where it lives).
    bool far_sizeof(clang::UnaryExprOrTypeTraitExpr* expression)
    {
        if (expression->getKind() != clang::UETT_SizeOf)
            return false;
        const clang::QualType type =
            expression->isArgumentType() ? expression->getArgumentType() : expression->getArgumentExpr()->getType();
        const bool of_far = !expression->isArgumentType() && far_lvalue(expression->getArgumentExpr());
        const bool has_record = !context_.getBaseElementType(type)->getAsRecordDecl() ? false : true;
        if (!of_far && !(has_record && sizes_far_memory(expression)))
            return false;
        if (!of_far && !has_record)
            return false;
        std::string why;
        const unsigned size = dos_size(type, context_, why);
        if (!why.empty() || size == 0)
            return false;
        if (const auto* record = context_.getBaseElementType(type)->getAsRecordDecl())
            far_records_.insert(llvm::cast<clang::RecordDecl>(record->getCanonicalDecl()));
        replace_range(expression->getSourceRange(), "((uint16_t)" + std::to_string(size) + ")");
        return true;
    }

    // A sizeof written as its DOS size is not looked into: its operand is not evaluated.
    bool TraverseUnaryExprOrTypeTraitExpr(clang::UnaryExprOrTypeTraitExpr* expression)
    {
        if (far_sizeof(expression))
            return true;
        return clang::RecursiveASTVisitor<Translator>::TraverseUnaryExprOrTypeTraitExpr(expression);
    }

    bool VisitUnaryExprOrTypeTraitExpr(clang::UnaryExprOrTypeTraitExpr* expression)
    {
        if (expression->isArgumentType() && mentions_far(expression->getArgumentType())) {
            const clang::TypeLoc type = expression->getArgumentTypeInfo()->getTypeLoc();
            replace_range(type.getSourceRange(), spell(expression->getArgumentType(), "").text);
        }
        return true;
    }

    // An int of the DOS compilers is 16 bits; C++ computes on promoted 32-bit values. An
    // arithmetic result of int or unsigned type is taken back to 16 bits where it is made, so a
    // comparison, a division or a shift right sees the value the 8086 computed (32767 + 1 is
    // -32768, 0xFFFF + 1 is 0). So is a signed int converted to unsigned (-1 < 1u is false).
    static bool sixteen_bits(clang::QualType type, const clang::ASTContext& context)
    {
        return type->isIntegerType() && !type->isCharType() && !type->isBooleanType() &&
               context.getTypeSize(type) == 16;
    }

    void wrap_sixteen(const clang::Expr* expression, clang::QualType type)
    {
        Edit edit;
        // Only where the source shows the operation itself (not inside a macro's definition,
        // whose uses may differ in type).
        const clang::CharSourceRange chars = clang::Lexer::makeFileCharRange(
            clang::CharSourceRange::getTokenRange(expression->getSourceRange()), sources_, context_.getLangOpts());
        if (chars.isInvalid() || sources_.getFileID(chars.getBegin()) != main_)
            return;
        const char* spelling = type->isUnsignedIntegerType() ? "(uint16_t)(" : "(int16_t)(";
        wrap(expression, spelling, ")");
    }

    bool VisitUnaryOperator(clang::UnaryOperator* operation)
    {
        if (operation->getOpcode() == clang::UO_Minus || operation->getOpcode() == clang::UO_Not) {
            if (in_definition(operation->getOperatorLoc())) {
                macro_operation(operation, operation->getOpcode() == clang::UO_Minus ? "negate" : "complement",
                                nullptr, operation->getSubExpr());
                return true;
            }
            if (sixteen_bits(operation->getType(), context_) && !operation->getSubExpr()->isIntegerConstantExpr(context_))
                wrap_sixteen(operation, operation->getType());
        }
        return true;
    }

    // The dos_op function of a binary operator met in a macro's definition.
    static const char* macro_function(clang::BinaryOperatorKind kind)
    {
        switch (kind) {
        case clang::BO_Add: return "add";
        case clang::BO_Sub: return "sub";
        case clang::BO_Mul: return "mul";
        case clang::BO_Div: return "div";
        case clang::BO_Rem: return "rem";
        case clang::BO_Shl: return "shl";
        case clang::BO_Shr: return "shr";
        case clang::BO_And: return "bit_and";
        case clang::BO_Or: return "bit_or";
        case clang::BO_Xor: return "bit_xor";
        case clang::BO_LT: return "less";
        case clang::BO_GT: return "greater";
        case clang::BO_LE: return "less_equal";
        case clang::BO_GE: return "greater_equal";
        case clang::BO_EQ: return "equal";
        case clang::BO_NE: return "not_equal";
        default: return nullptr;
        }
    }

    bool VisitBinaryOperator(clang::BinaryOperator* operation)
    {
        if (const char* function = macro_function(operation->getOpcode());
            function != nullptr && in_definition(operation->getOperatorLoc())) {
            macro_operation(operation, function, operation->getLHS(), operation->getRHS());
            return true;
        }
        switch (operation->getOpcode()) {
        case clang::BO_Add:
        case clang::BO_Sub:
        case clang::BO_Mul:
        case clang::BO_Div:
        case clang::BO_Rem:
        case clang::BO_Shl:
        case clang::BO_Shr:
        case clang::BO_And:
        case clang::BO_Or:
        case clang::BO_Xor:
            if (sixteen_bits(operation->getType(), context_) && !operation->getType()->isPointerType()) {
                if (straddles_definition(operation)) {
                    error(operation->getOperatorLoc(), "arithmetic made of a macro's argument and of its definition "
                                                       "cannot be taken to 16 bits (put the macro's parameters in "
                                                       "parentheses)");
                    break;
                }
                wrap_sixteen(operation, operation->getType());
            }
            break;
        default:
            break;
        }
        // An integer division by zero ends the program as DOS's divide error did.
        const clang::BinaryOperatorKind kind = operation->getOpcode();
        if ((kind == clang::BO_Div || kind == clang::BO_Rem || kind == clang::BO_DivAssign || kind == clang::BO_RemAssign) &&
            operation->getRHS()->getType()->isIntegerType() && operation->getLHS()->getType()->isIntegerType() &&
            !operation->getRHS()->isIntegerConstantExpr(context_))
            wrap(operation->getRHS(), "dos_library::divisor(", ")");
        if (operation->isAssignmentOp() && operation->getOpcode() == clang::BO_Assign)
            check_near_to_far(operation->getRHS(), operation->getLHS()->getType());
        return true;
    }

    bool VisitReturnStmt(clang::ReturnStmt* statement)
    {
        if (statement->getRetValue() != nullptr && current_function_ != nullptr)
            check_near_to_far(statement->getRetValue(), current_function_->getReturnType());
        return true;
    }

    bool TraverseFunctionDecl(clang::FunctionDecl* function)
    {
        if (function->hasBody() && has_goto(function->getBody()))
            gotos_.insert(function);
        const clang::FunctionDecl* outer = current_function_;
        current_function_ = function;
        const bool ok = clang::RecursiveASTVisitor<Translator>::TraverseFunctionDecl(function);
        current_function_ = outer;
        return ok;
    }

    // A loop that does nothing but test variables waits for a handler to change one: it takes a
    // turn of the machine each time round, as the DOS program's loop let the interrupts in.
    bool VisitWhileStmt(clang::WhileStmt* loop)
    {
        if (!wait_turn(loop->getCond(), loop->getBody()))
            count_rounds(loop->getCond(), loop->getBody());
        return true;
    }
    bool VisitDoStmt(clang::DoStmt* loop)
    {
        if (!wait_turn(loop->getCond(), loop->getBody()))
            count_rounds(loop->getCond(), loop->getBody());
        return true;
    }
    bool VisitForStmt(clang::ForStmt* loop)
    {
        if (const auto* init = llvm::dyn_cast_or_null<clang::DeclStmt>(loop->getInit()))
            for (const clang::Decl* decl : init->decls())
                if (decl->getBeginLoc().isFileID())
                    for_inits_.insert(begin_offset(decl));
        if (loop->getInc() == nullptr && loop->getInit() == nullptr && wait_turn(loop->getCond(), loop->getBody()))
            return true;
        // `for (;;) if (done) break;`: no condition and no block to count in; the count goes
        // where the condition would be.
        if (loop->getCond() == nullptr && !llvm::isa<clang::CompoundStmt>(loop->getBody())) {
            Edit open;
            Edit close;
            if (!span(loop->getLParenLoc(), open, true) || !span(loop->getRParenLoc(), close, true))
                return true;
            int depth = 0;
            int semicolons = 0;
            for_each_token(open.begin, close.end, [&](const clang::Token& token, unsigned at) {
                if (token.is(clang::tok::l_paren))
                    ++depth;
                else if (token.is(clang::tok::r_paren))
                    --depth;
                else if (depth == 1 && token.is(clang::tok::semi) && ++semicolons == 2) {
                    expression_edits_.push_back({at, at, "(dos_library::loop_turn(), 1)"});
                    return false;
                }
                return true;
            });
            return true;
        }
        count_rounds(loop->getCond(), loop->getBody());
        return true;
    }

    // Every other loop counts its rounds (dos_library::loop_turn), in its condition, or at the
    // start of its block when it has none.
    void count_rounds(const clang::Expr* condition, const clang::Stmt* body)
    {
        Edit edit;
        if (condition != nullptr && sources_.getFileID(sources_.getExpansionLoc(condition->getBeginLoc())) == main_) {
            if (span(condition->getSourceRange(), edit, true)) {
                expression_edits_.push_back({edit.begin, edit.begin, "(dos_library::loop_turn(), ("});
                closing_edits_.push_back({edit.end, edit.end, "))"});
            }
            return;
        }
        if (const auto* block = llvm::dyn_cast_or_null<clang::CompoundStmt>(body))
            if (span(block->getLBracLoc(), edit, true))
                closing_edits_.push_back({edit.end, edit.end, " dos_library::loop_turn();"});
    }

    bool VisitFunctionDecl(clang::FunctionDecl* function)
    {
        if (!in_main(function->getLocation()))
            return true;
        if (function->isMain())
            note_main(function);
        else if (cxx_name(function->getName().str()) != function->getName())
            rename(function->getLocation(), cxx_name(function->getName().str()));
        if (mentions_far(function->getReturnType())) {
            const SourceRange range = function->getReturnTypeSourceRange();
            if (range.isValid())
                replace_range(range, spell(function->getReturnType(), "").text);
            else
                error(function->getLocation(), "a far pointer returned by a function declared this way");
        }
        if (!function->hasWrittenPrototype())
            rewrite_old_style(function);
        falls_off_the_end(function);
        if (function->getNumParams() > 0)
            for (const auto* mark : function->specific_attrs<clang::AnnotateAttr>())
                if (mark->getAnnotation() == "orbilo_interrupt")
                    error(function->getLocation(), "an interrupt handler with register parameters: the registers are "
                                                   "the emulated CPU's (declare it with no parameters)");
        return true;
    }

    // A C function of a value type may end without a return when its callers ignore the value
    // (K&R's `plot(x, y)`, an implicit int); in C++ that end is undefined, and the compiler
    // assumes it never comes. It returns 0 (null, zeros) there instead.
    void falls_off_the_end(const clang::FunctionDecl* function)
    {
        if (!function->doesThisDeclarationHaveABody() || function->getReturnType()->isVoidType())
            return;
        const auto* body = llvm::dyn_cast<clang::CompoundStmt>(function->getBody());
        if (body == nullptr || (!body->body_empty() && llvm::isa<clang::ReturnStmt>(body->body_back())))
            return;
        Edit edit;
        if (span(body->getRBracLoc(), edit, true))
            expression_edits_.push_back({edit.begin, edit.begin, "return {}; "});
    }

    bool VisitAsmStmt(clang::AsmStmt* statement)
    {
        error(statement->getAsmLoc(), "inline assembly: the program's code runs as host code (inportb, outportb, "
                                        "disable, enable and int86 do the usual jobs)");
        return true;
    }

    bool VisitParmVarDecl(clang::ParmVarDecl* parameter)
    {
        const auto* function = llvm::dyn_cast_or_null<clang::FunctionDecl>(parameter->getDeclContext());
        if (function != nullptr && !function->hasWrittenPrototype())
            return true;  // spelled with its old-style definition
        if (mentions_far(parameter->getType()) && in_main(parameter->getLocation())) {
            declaration_groups_[begin_offset(parameter)].push_back(parameter);
            far_groups_.insert(begin_offset(parameter));
        } else
            rename_if_keyword(parameter);
        return true;
    }

    // C89's implicit int whose type has no place in the source at all (`static count;`): the
    // int goes where the declaration starts.
    void implicit_int(const clang::DeclaratorDecl* decl)
    {
        const clang::TypeSourceInfo* info = decl->getTypeSourceInfo();
        if (info == nullptr || !in_main(decl->getLocation()))
            return;
        clang::TypeLoc base = info->getTypeLoc();
        for (clang::TypeLoc next = base.getNextTypeLoc(); next; next = next.getNextTypeLoc())
            base = next;
        const auto builtin = base.getAs<clang::BuiltinTypeLoc>();
        if (!builtin || builtin.getBuiltinLoc().isValid() || !builtin.getTypePtr()->isIntegerType())
            return;
        const unsigned at = begin_offset(decl);
        token_edits_.push_back({at, at, "int16_t "});
    }

    // C lets a goto or a case label jump past a declaration's initialisation, C++ does not: in a
    // function that has a goto, and in the body of a switch, `int x = 5;` becomes `int x; x = 5;`
    // (same effect where it runs). A declaration before the switch is passed by no case label.
    void split_initialisation(const clang::VarDecl* variable)
    {
        if (current_function_ == nullptr || (!gotos_.count(current_function_) && switch_depth_ == 0) ||
            !variable->hasLocalStorage() || variable->getInit() == nullptr || variable->getType()->isArrayType() ||
            variable->getType()->isRecordType() || variable->getType().isConstQualified() ||
            llvm::isa<clang::ParmVarDecl>(variable) || kept_.count(variable))
            return;
        if (variable->getInitStyle() != clang::VarDecl::CInit || llvm::isa<clang::InitListExpr>(variable->getInit()))
            return;
        // `int i, n = 0, key;`: the split would leave `key` in the assignment's expression.
        for (const auto& parent : context_.getParents(*variable))
            if (const auto* statement = parent.get<clang::DeclStmt>())
                if (!statement->isSingleDecl() && *(statement->decl_end() - 1) != variable) {
                    error(variable->getLocation(),
                          "an initialised declarator followed by others, in a function where a jump can pass it, "
                          "cannot be translated: give it a declaration of its own");
                    return;
                }
        Edit name;
        Edit init;
        if (!span(variable->getLocation(), name, true) || !span(variable->getInit()->getSourceRange(), init, true))
            return;
        const std::string between = text_.substr(name.end, init.begin - name.end).str();
        const std::size_t equals = between.find('=');
        if (equals == std::string::npos || between.find_first_not_of(" \t=") != std::string::npos)
            return;
        const unsigned at = name.end + static_cast<unsigned>(equals);
        expression_edits_.push_back({at, at, "; " + cxx_name(variable->getName().str()) + " "});
    }

    bool TraverseSwitchStmt(clang::SwitchStmt* statement)
    {
        ++switch_depth_;
        const bool ok = clang::RecursiveASTVisitor<Translator>::TraverseSwitchStmt(statement);
        --switch_depth_;
        return ok;
    }

    bool VisitVarDecl(clang::VarDecl* variable)
    {
        implicit_int(variable);
        split_initialisation(variable);
        if (llvm::isa<clang::ParmVarDecl>(variable))
            return true;
        // `char far *title = "VIEW";`, and where the model makes char * far, `char *keys = "im";`.
        if (variable->getInit() != nullptr && in_main(variable->getLocation()))
            check_near_to_far(variable->getInit(), variable->getType());
        group_declaration(variable, variable->getType());
        return true;
    }

    // `char far *names[] = {"alpha", "beta"}`, and of the models whose char * is far.
    bool VisitInitListExpr(clang::InitListExpr* list)
    {
        // Each element's type as declared (the far tag is in the declaration, not in the value).
        std::vector<clang::QualType> types;
        if (const clang::ArrayType* array = context_.getAsArrayType(list->getType()))
            types.assign(list->getNumInits(), array->getElementType());
        else if (const auto* record = list->getType()->getAsRecordDecl())
            for (const clang::FieldDecl* field : record->fields())
                types.push_back(field->getType());
        for (unsigned i = 0; i < list->getNumInits() && i < types.size(); ++i)
            if (list->getInit(i) != nullptr && types[i]->isPointerType())
                check_near_to_far(list->getInit(i), types[i]);
        return true;
    }

    // `argc > 1 ? argv[1] : "SAMPLE.PIC"` of far pointers: each arm is made far.
    bool VisitConditionalOperator(clang::ConditionalOperator* choice)
    {
        if (pointer_kind(choice->getType()) != PointerKind::near)
            for (const clang::Expr* arm : {choice->getTrueExpr(), choice->getFalseExpr()})
                check_near_to_far(arm, choice->getType());
        return true;
    }
    bool VisitFieldDecl(clang::FieldDecl* field)
    {
        group_declaration(field, field->getType());
        return true;
    }
    bool VisitTypedefDecl(clang::TypedefDecl* typedef_decl)
    {
        group_declaration(typedef_decl, typedef_decl->getUnderlyingType());
        return true;
    }
    bool VisitTagDecl(clang::TagDecl* tag)
    {
        if (in_main(tag->getLocation()) && cxx_name(tag->getName().str()) != tag->getName())
            rename(tag->getLocation(), cxx_name(tag->getName().str()));
        return true;
    }
    bool VisitEnumConstantDecl(clang::EnumConstantDecl* constant)
    {
        if (cxx_name(constant->getName().str()) != constant->getName())
            rename(constant->getLocation(), cxx_name(constant->getName().str()));
        return true;
    }

private:
    // ---- where things are

    bool in_main(SourceLocation at) const
    {
        return at.isValid() && sources_.getFileID(sources_.getSpellingLoc(at)) == main_;
    }

    bool is_implicit_int(SourceLocation at) const
    {
        for (const SourceLocation implicit : diagnostics_.implicit_ints)
            if (implicit == at)
                return true;
        return false;
    }

    unsigned begin_offset(const clang::Decl* decl) const
    {
        return sources_.getFileOffset(sources_.getSpellingLoc(decl->getBeginLoc()));
    }

    // The main file's offsets that a source range (of tokens) covers: the file's own text, or the
    // text of one macro's definition or argument there.
    bool span(SourceRange range, Edit& edit, bool quiet = false)
    {
        clang::CharSourceRange chars =
            clang::Lexer::makeFileCharRange(clang::CharSourceRange::getTokenRange(range), sources_, context_.getLangOpts());
        if (chars.isInvalid()) {
            const SourceLocation begin = sources_.getSpellingLoc(range.getBegin());
            const SourceLocation end = sources_.getSpellingLoc(range.getEnd());
            if (sources_.getFileID(begin) != main_ || sources_.getFileID(end) != main_ ||
                sources_.getFileOffset(begin) > sources_.getFileOffset(end)) {
                if (!quiet)
                    error(range.getBegin(), "a construct that spans a macro's expansion cannot be translated here");
                return false;
            }
            chars = clang::CharSourceRange::getTokenRange(begin, end);
            chars.setEnd(clang::Lexer::getLocForEndOfToken(end, 0, sources_, context_.getLangOpts()));
            chars.setTokenRange(false);
        }
        if (sources_.getFileID(chars.getBegin()) != main_)
            return false;
        edit.begin = sources_.getFileOffset(chars.getBegin());
        edit.end = sources_.getFileOffset(chars.getEnd());
        return true;
    }

    TypeSpelling spell(clang::QualType type, const std::string& declarator)
    {
        return orbilo_cc::spell(type, declarator, context_);
    }

    void error(SourceLocation at, const std::string& message)
    {
        const clang::PresumedLoc where = sources_.getPresumedLoc(sources_.getExpansionLoc(at));
        std::string text = where.isValid() ? std::string(where.getFilename()) + ":" + std::to_string(where.getLine()) +
                                                 ":" + std::to_string(where.getColumn()) + ": "
                                           : std::string("orbilo-cc: ");
        text += "error: " + message;
        if (std::find(result_.errors.begin(), result_.errors.end(), text) == result_.errors.end())
            result_.errors.push_back(text);
    }

    // ---- the edits

    void add_token_edit(unsigned begin, unsigned end, std::string text) { token_edits_.push_back({begin, end, std::move(text)}); }

    void replace(const clang::Expr* expression, const std::string& text)
    {
        Edit edit;
        if (span(expression->getSourceRange(), edit)) {
            edit.text = text;
            regions_.push_back(edit);
        }
    }
    void replace_range(SourceRange range, const std::string& text)
    {
        Edit edit;
        if (span(range, edit)) {
            edit.text = text;
            regions_.push_back(edit);
        }
    }
    void wrap(const clang::Expr* expression, const std::string& before, const std::string& after)
    {
        Edit edit;
        if (span(expression->getSourceRange(), edit)) {
            expression_edits_.push_back({edit.begin, edit.begin, before, edit.end, after});
            closing_edits_.push_back({edit.end, edit.end, after, edit.begin, before});
        }
    }
    void insert_after(const clang::Expr* expression, const std::string& text)
    {
        Edit edit;
        if (span(expression->getSourceRange(), edit))
            closing_edits_.push_back({edit.end, edit.end, text});
    }
    void rename(SourceLocation at, const std::string& name)
    {
        const SourceLocation spelling = sources_.getSpellingLoc(at);
        if (sources_.getFileID(spelling) != main_)
            return;
        const unsigned offset = sources_.getFileOffset(spelling);
        const unsigned length = clang::Lexer::MeasureTokenLength(spelling, sources_, context_.getLangOpts());
        add_token_edit(offset, offset + length, name);
    }
    void rename_if_keyword(const clang::NamedDecl* decl)
    {
        if (decl->getIdentifier() != nullptr && cxx_name(decl->getName().str()) != decl->getName())
            rename(decl->getLocation(), cxx_name(decl->getName().str()));
    }

    // ---- declarations

    void group_declaration(clang::DeclaratorDecl* decl, clang::QualType type) { group_any(decl, type); }
    void group_declaration(clang::TypedefDecl* decl, clang::QualType type) { group_any(decl, type); }

    void group_any(clang::NamedDecl* decl, clang::QualType type)
    {
        if (!in_main(decl->getLocation()))
            return;
        const unsigned begin = begin_offset(decl);
        auto& group = declaration_groups_[begin];
        group.push_back(decl);
        const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl);
        if (mentions_far(type) || (variable != nullptr && kept_.count(variable)))
            far_groups_.insert(begin);
        else
            rename_if_keyword(decl);
    }

    std::string storage_of(const clang::NamedDecl* decl) const
    {
        std::string text;
        if (llvm::isa<clang::TypedefDecl>(decl))
            return "typedef ";
        if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl)) {
            if (variable->getStorageClass() == clang::SC_Static)
                text = "static ";
            else if (variable->getStorageClass() == clang::SC_Extern || made_declarations_.count(variable))
                text = "extern ";
        }
        return text;
    }

    clang::QualType type_of(const clang::NamedDecl* decl) const
    {
        if (const auto* typedef_decl = llvm::dyn_cast<clang::TypedefDecl>(decl))
            return typedef_decl->getUnderlyingType();
        // The declared type: a variable's far tag is on its own declarator.
        const auto* declarator = llvm::cast<clang::DeclaratorDecl>(decl);
        if (const clang::TypeSourceInfo* info = declarator->getTypeSourceInfo())
            return info->getType();
        return declarator->getType();
    }

    // A declaration that mentions a far pointer is written out again from its types: one
    // declaration a declarator, so `char far *a, b;` becomes `pc::far_ptr<char> a; char b;`.
    void plan_far_groups(clang::Rewriter& rewriter)
    {
        unsigned outer_end = 0;
        for (const unsigned begin : far_groups_) {
            const auto& group = declaration_groups_[begin];
            const clang::NamedDecl* last = group.back();
            Edit whole;
            if (!span(SourceRange(group.front()->getBeginLoc(), last->getEndLoc()), whole))
                continue;
            whole.end = declarator_end(last, whole.end);
            // A parameter of a function type inside a declaration spelled again is spelled with it.
            if (whole.begin < outer_end)
                continue;
            outer_end = whole.end;
            std::string text;
            for (const clang::NamedDecl* decl : group) {
                if (const clang::TagDecl* tag = embedded_tag(decl)) {
                    error(tag->getBeginLoc(), "a far pointer declared with the definition of its struct: define the "
                                              "struct first");
                    break;
                }
                const std::string name = decl->getIdentifier() ? cxx_name(decl->getName().str()) : "";
                const auto* kept = llvm::dyn_cast<clang::VarDecl>(decl);
                if (kept != nullptr && kept_.count(kept)) {
                    if (!text.empty())
                        text += "; ";
                    text += kept_declaration(kept, rewriter);
                    continue;
                }
                const TypeSpelling spelled = spell(strip_object_tag(type_of(decl)), name);
                if (!spelled.error.empty()) {
                    error(decl->getLocation(), spelled.error + " cannot be translated");
                    continue;
                }
                if (!text.empty())
                    text += llvm::isa<clang::ParmVarDecl>(decl) ? ", " : "; ";
                text += storage_of(decl) + spelled.text;
                if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl); variable && variable->getInit()) {
                    Edit init;
                    if (span(variable->getInit()->getSourceRange(), init))
                        text += " = " + rewriter.getRewrittenText(range_of(init));
                }
                if (const auto* field = llvm::dyn_cast<clang::FieldDecl>(decl); field && field->isBitField())
                    error(field->getLocation(), "a far pointer bit-field");
            }
            rewriter.ReplaceText(range_of(whole), text);
        }
    }

    // `unsigned char palette[768] = {...};` kept in the data segment, or on the program's stack
    // there for a local: dos_library::far_object<unsigned char [768]> palette(where, {...}).
    std::string kept_declaration(const clang::VarDecl* variable, clang::Rewriter& rewriter)
    {
        const clang::QualType type = strip_object_tag(variable->getType());
        clang::QualType element = type;
        while (element->isArrayType())
            element = llvm::cast<clang::ArrayType>(element->getUnqualifiedDesugaredType())->getElementType();
        if (!element->isIntegerType() || element->isEnumeralType()) {
            error(variable->getLocation(), variable->getName().str() + " is made far, and a " + element.getAsString() +
                                               " cannot be kept in far memory (integers and arrays of them can)");
            return {};
        }
        const TypeSpelling spelled = spell(type.getUnqualifiedType(), "");
        // Declared here, defined (and placed in the data segment) by the source that defines it.
        if ((variable->getStorageClass() == clang::SC_Extern && variable->getInit() == nullptr) ||
            made_declarations_.count(variable)) {
            // `extern char table[];` takes its size from the source that defines it.
            const auto defined = program_kept_.find(variable->getName().str());
            if (type->isIncompleteType() && (defined == program_kept_.end() || defined->second.empty())) {
                error(variable->getLocation(), variable->getName().str() + " is made far, and its size is not known "
                                                   "here (no source of the program defines it)");
                return {};
            }
            return "extern dos_library::far_object<" + (type->isIncompleteType() ? defined->second : spelled.text) +
                   "> " + cxx_name(variable->getName().str());
        }
        std::string text = (variable->getStorageClass() == clang::SC_Static ? "static " : "") +
                           std::string("dos_library::far_object<") + spelled.text + "> " +
                           cxx_name(variable->getName().str()) + "(dos_library::storage::" +
                           (variable->hasGlobalStorage() ? "data_segment" : "stack");
        if (variable->getInit() != nullptr) {
            Edit init;
            if (span(variable->getInit()->getSourceRange(), init))
                text += ", " + rewriter.getRewrittenText(range_of(init));
        }
        return text + ")";
    }

    const clang::TagDecl* embedded_tag(const clang::NamedDecl* decl) const
    {
        clang::QualType type = type_of(decl);
        while (!type.isNull()) {
            if (const auto* elaborated = type->getAs<clang::ElaboratedType>()) {
                if (const clang::TagDecl* owned = elaborated->getOwnedTagDecl())
                    return owned;
                return nullptr;
            }
            if (type->isPointerType())
                type = type->getPointeeType();
            else if (type->isArrayType())
                type = llvm::cast<clang::ArrayType>(type->getUnqualifiedDesugaredType())->getElementType();
            else
                return nullptr;
        }
        return nullptr;
    }

    // A far tag on an object itself (`char far c;`, far data) places it, which the emulated PC
    // has no use for: the object is the program's own.
    static clang::QualType strip_object_tag(clang::QualType type)
    {
        while (true) {
            if (const auto* macro = llvm::dyn_cast<clang::MacroQualifiedType>(type.getTypePtr()))
                type = macro->getModifiedType();
            else if (const auto* attributed = llvm::dyn_cast<clang::AttributedType>(type.getTypePtr());
                     attributed && attributed->getAttrKind() == clang::attr::BTFTypeTag)
                type = attributed->getModifiedType();
            else
                return type;
        }
    }

    clang::CharSourceRange range_of(const Edit& edit) const
    {
        const SourceLocation start = sources_.getLocForStartOfFile(main_);
        return clang::CharSourceRange::getCharRange(start.getLocWithOffset(edit.begin), start.getLocWithOffset(edit.end));
    }

    void note_main(clang::FunctionDecl* function)
    {
        result_.main.present = true;
        result_.main.returns_value = !function->getReturnType()->isVoidType();
        result_.main.parameters = static_cast<int>(function->getNumParams());
        result_.main.far_strings = data_pointers_far();
        if (result_.main.parameters == 1 || result_.main.parameters > 3)
            error(function->getLocation(), "a main of " + std::to_string(result_.main.parameters) + " parameters");
        rename(function->getLocation(), "dos_main");
    }

    // f(a, b) int a; char *b; { ... } is written as a prototype, and a declaration f() that the
    // definition gives parameters takes them too: in C++ () means none.
    void rewrite_old_style(clang::FunctionDecl* function)
    {
        const clang::FunctionDecl* definition = function->getDefinition();
        const clang::FunctionTypeLoc type = function->getFunctionTypeLoc();
        if (type && definition == nullptr && !from_library(function)) {
            // Defined in another source of the program, which tells its parameters.
            result_.wanted_functions.insert(function->getName().str());
            result_.declared_without_parameters[function->getName().str()] =
                function->getReturnType().getCanonicalType().getAsString();
            const auto defined = program_.functions.find(function->getName().str());
            if (defined != program_.functions.end())
                replace_range(SourceRange(type.getLParenLoc(), type.getRParenLoc()), defined->second.parameters);
            return;
        }
        if (!type || definition == nullptr)
            return;
        if (function->isThisDeclarationADefinition() && function->getNumParams() == 0)
            return;
        std::string params = "(";
        for (unsigned i = 0; i < definition->getNumParams(); ++i) {
            const clang::ParmVarDecl* parameter = definition->getParamDecl(i);
            const TypeSpelling spelled = spell(parameter->getType(), cxx_name(parameter->getName().str()));
            if (!spelled.error.empty())
                error(parameter->getLocation(), spelled.error + " cannot be translated");
            params += (i > 0 ? ", " : "") + spelled.text;
        }
        if (definition->getNumParams() == 0)
            params += "void";
        params += ")";
        if (function->isThisDeclarationADefinition() && function->getBody() != nullptr) {
            Edit edit;
            if (span(SourceRange(type.getLParenLoc(), type.getRParenLoc()), edit)) {
                Edit body;
                if (span(function->getBody()->getBeginLoc(), body)) {
                    edit.end = body.begin;
                    edit.text = params + "\n";
                    // Keep the line count: the declarations of the old parameters become blank lines.
                    const std::string removed = text_.substr(edit.begin, edit.end - edit.begin).str();
                    edit.text = params + std::string(static_cast<std::size_t>(std::count(removed.begin(), removed.end(), '\n')), '\n') + " ";
                    regions_.push_back(edit);
                }
            }
        } else {
            replace_range(SourceRange(type.getLParenLoc(), type.getRParenLoc()), params);
        }
    }

    // A call of a function defined further on, which C declared implicitly.
    void declare_before_use(const clang::CallExpr* call, const clang::FunctionDecl* implicit)
    {
        const clang::FunctionDecl* definition = nullptr;
        for (const clang::FunctionDecl* redeclaration : implicit->redecls())
            if (redeclaration->isThisDeclarationADefinition())
                definition = redeclaration;
        if (definition == nullptr) {
            // Defined in another source of the program: declared as that source has it.
            result_.wanted_functions.insert(implicit->getName().str());
            result_.undeclared_calls.insert(implicit->getName().str());
            const auto defined = program_.functions.find(implicit->getName().str());
            if (defined == program_.functions.end()) {
                error(call->getBeginLoc(), "a call of " + implicit->getName().str() +
                                               ", which neither the program nor the library of the DOS compilers has");
                return;
            }
            if (declared_names_.insert(implicit->getName().str()).second && top_level_ != nullptr) {
                const unsigned at = begin_offset(top_level_);
                prototypes_.push_back({at, at, defined->second.declaration + "; "});
            }
            return;
        }
        if (!declared_.insert(definition).second || top_level_ == nullptr)
            return;
        const std::string name = definition->isMain() ? "dos_main" : cxx_name(definition->getName().str());
        std::string params;
        for (unsigned i = 0; i < definition->getNumParams(); ++i) {
            const clang::ParmVarDecl* parameter = definition->getParamDecl(i);
            params += (i > 0 ? ", " : "") + spell(parameter->getType(), "").text;
        }
        const TypeSpelling spelled = spell(definition->getReturnType(), name + "(" + (params.empty() ? "void" : params) + ")");
        const unsigned at = begin_offset(top_level_);
        prototypes_.push_back({at, at, (definition->getStorageClass() == clang::SC_Static ? "static " : "") + spelled.text + "; "});
    }

    void return_after(const clang::CallExpr* call)
    {
        const SourceLocation after = clang::Lexer::findLocationAfterToken(
            sources_.getExpansionLoc(call->getEndLoc()), clang::tok::semi, sources_, context_.getLangOpts(), false);
        if (after.isValid() && sources_.getFileID(after) == main_) {
            const unsigned offset = sources_.getFileOffset(after);
            closing_edits_.push_back({offset, offset, " return;"});
        }
    }

    bool wait_turn(const clang::Expr* condition, const clang::Stmt* body)
    {
        if (condition == nullptr || body == nullptr || !only_reads_variables(condition))
            return false;
        Edit edit;
        if (llvm::isa<clang::NullStmt>(body)) {
            if (span(body->getSourceRange(), edit)) {
                edit.text = "dos_library::machine_turn();";
                regions_.push_back(edit);
                return true;
            }
        } else if (const auto* block = llvm::dyn_cast<clang::CompoundStmt>(body); block && block->body_empty()) {
            if (span(block->getLBracLoc(), edit)) {
                closing_edits_.push_back({edit.end, edit.end, " dos_library::machine_turn(); "});
                return true;
            }
        }
        return false;
    }

    static bool has_goto(const clang::Stmt* statement)
    {
        if (llvm::isa<clang::GotoStmt>(statement) || llvm::isa<clang::IndirectGotoStmt>(statement))
            return true;
        for (const clang::Stmt* child : statement->children())
            if (child != nullptr && has_goto(child))
                return true;
        return false;
    }

    bool only_reads_variables(const clang::Stmt* statement) const
    {
        // An element of a near array of the program's (`while (!key_down[1]) ;`), which its
        // handler sets.
        if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(statement)) {
            const auto* array = llvm::dyn_cast<clang::DeclRefExpr>(subscript->getBase()->IgnoreParenImpCasts());
            const auto* variable = array != nullptr ? llvm::dyn_cast<clang::VarDecl>(array->getDecl()) : nullptr;
            return variable != nullptr && variable->getType()->isConstantArrayType() && !kept_.count(variable) &&
                   only_reads_variables(subscript->getIdx());
        }
        if (llvm::isa<clang::CallExpr>(statement) || llvm::isa<clang::StmtExpr>(statement))
            return false;
        if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(statement)) {
            if (unary->getOpcode() == clang::UO_Deref)
                return false;  // a far or near element: a poll the machine sees, or the program's
            if (unary->isIncrementDecrementOp())
                return false;
        }
        if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(statement); binary && binary->isAssignmentOp())
            return false;
        for (const clang::Stmt* child : statement->children())
            if (child != nullptr && !only_reads_variables(child))
                return false;
        return true;
    }

    // ---- structs in far memory

    // After the definition of each struct reached through a far pointer (and of the structs it
    // holds), on the same line: its DOS size and the functions that read and write it there
    // member by member (far_ptr.h).
    void plan_record_shapes()
    {
        for (const auto& [at, texts] : far_members_in_macros_)
            if (texts.size() > 1 || near_members_in_macros_.count(at))
                error(sources_.getLocForStartOfFile(main_).getLocWithOffset(at),
                      "a macro that reaches a member of a struct in far memory at one use and another struct's or a "
                      "near one at another (the member's offset is written in the definition)");
        std::vector<const clang::RecordDecl*> pending(far_records_.begin(), far_records_.end());
        std::set<const clang::RecordDecl*> done;
        while (!pending.empty()) {
            const clang::RecordDecl* record = pending.back();
            pending.pop_back();
            if (!done.insert(record).second)
                continue;
            const DosShape& shape = shape_of(record);
            const clang::RecordDecl* definition = record->getDefinition();
            const std::string what = spell(context_.getRecordType(record), "").text;
            if (definition == nullptr)
                continue;  // only pointed at: no element is ever reached
            if (!shape.error.empty()) {
                error(definition->getLocation(), what + " is reached through a far pointer, and " + shape.error);
                continue;
            }
            if (!in_main(definition->getLocation()))
                continue;  // the library's: no layout of its own in far memory
            if (!definition->getLexicalDeclContext()->isTranslationUnit()) {
                error(definition->getLocation(), what + " is reached through a far pointer and is defined inside a "
                                                        "function or a struct (define it at file scope)");
                continue;
            }
            for (const DosMember& member : shape.members)
                if (const auto* inner = context_.getBaseElementType(member.field->getType())->getAsRecordDecl())
                    pending.push_back(llvm::cast<clang::RecordDecl>(inner->getCanonicalDecl()));
            // After the `;` that ends the struct's declaration.
            Edit brace;
            if (!span(definition->getBraceRange().getEnd(), brace, true))
                continue;
            std::optional<unsigned> after;
            int depth = 0;
            for_each_token(brace.end, static_cast<unsigned>(text_.size()), [&](const clang::Token& token, unsigned at) {
                if (token.isOneOf(clang::tok::l_brace, clang::tok::l_paren))
                    ++depth;
                else if (token.isOneOf(clang::tok::r_brace, clang::tok::r_paren))
                    --depth;
                else if (depth == 0 && token.is(clang::tok::semi)) {
                    after = at + 1;
                    return false;
                }
                return true;
            });
            if (!after)
                continue;
            std::vector<DosMember> loads = shape.members;
            std::vector<DosMember> stores = shape.members;
            if (definition->isUnion()) {
                // A union's members share its bytes, integers all: the widest is read last and
                // written alone.
                std::stable_sort(loads.begin(), loads.end(), [](const DosMember& a, const DosMember& b) { return a.size < b.size; });
                stores = {loads.back()};
            }
            std::string text = " constexpr std::uint32_t orbilo_dos_size(const " + what + "*) { return " +
                               std::to_string(shape.size) + "; } inline void orbilo_dos_load(pc::far_ptr<void> at, " + what +
                               "& v) {";
            const auto copy = [&](const char* function, const DosMember& member) {
                return std::string(" pc::") + function + "<" + spell_far_element(member.field->getType(), context_).text +
                       ">(at, " + std::to_string(member.offset) + ", v." + cxx_name(member.field->getName().str()) + ");";
            };
            for (const DosMember& member : loads)
                text += copy("far_record_load", member);
            text += " } inline void orbilo_dos_store(pc::far_ptr<void> at, const " + what + "& v) {";
            for (const DosMember& member : stores)
                text += copy("far_record_store", member);
            text += " }";
            record_shapes_.push_back({*after, *after, text});
        }
    }

    // ---- arithmetic in the program's macros

    // Whether a location is spelled inside a #define of the main file (the operator of a macro's
    // own arithmetic), and that definition's extent.
    bool in_definition(SourceLocation at) const
    {
        if (!at.isMacroID())
            return false;
        const SourceLocation spelling = sources_.getSpellingLoc(at);
        return sources_.getFileID(spelling) == main_ && in_define(sources_.getFileOffset(spelling));
    }
    std::pair<unsigned, unsigned> definition_range(unsigned offset) const
    {
        unsigned begin = offset;
        while (begin > 0 && !(text_[begin - 1] == '\n' && (begin < 2 || text_[begin - 2] != '\\')))
            --begin;
        unsigned end = offset;
        while (end < text_.size() && !(text_[end] == '\n' && (end == 0 || text_[end - 1] != '\\')))
            ++end;
        return {begin, end};
    }

    // An operation written in a macro's argument whose operand ends in the definition: `e / 2`
    // of `#define HALF(e) e / 2` used as HALF(a + b).
    bool straddles_definition(const clang::BinaryOperator* operation) const
    {
        const SourceLocation op = operation->getOperatorLoc();
        if (!op.isMacroID() || sources_.getFileID(sources_.getSpellingLoc(op)) != main_)
            return false;
        const clang::CharSourceRange chars = clang::Lexer::makeFileCharRange(
            clang::CharSourceRange::getTokenRange(operation->getSourceRange()), sources_, context_.getLangOpts());
        if (chars.isValid())
            return false;
        for (const SourceLocation end : {operation->getBeginLoc(), operation->getEndLoc()}) {
            const SourceLocation spelling = sources_.getSpellingLoc(end);
            if (sources_.getFileID(spelling) == main_ && in_define(sources_.getFileOffset(spelling)))
                return true;
        }
        return false;
    }

    // Where, in the definition [begin, end), the text of a location met in the macro's expansion
    // is: through the arguments' expansions to the parameter's name, and through the macros the
    // definition uses to their names there.
    std::optional<unsigned> offset_in_definition(SourceLocation at, std::pair<unsigned, unsigned> definition, bool end)
    {
        for (int depth = 0; depth < 32 && at.isValid(); ++depth) {
            const SourceLocation spelling = sources_.getSpellingLoc(at);
            if (sources_.getFileID(spelling) == main_) {
                const unsigned offset = sources_.getFileOffset(spelling);
                if (offset >= definition.first && offset < definition.second) {
                    if (!end)
                        return offset;
                    return offset + clang::Lexer::MeasureTokenLength(spelling, sources_, context_.getLangOpts());
                }
            }
            if (!at.isMacroID())
                return std::nullopt;
            const clang::CharSourceRange range = sources_.getImmediateExpansionRange(at);
            at = end ? range.getEnd() : range.getBegin();
        }
        return std::nullopt;
    }

    // An operator of a macro's definition: `a * b` becomes dos_library::dos_op::mul(a, b), which
    // computes with the DOS types of the operands of each use. A literal among the operands takes
    // its DOS type by a cast (the host's int is 32 bits).
    void macro_operation(const clang::Expr* operation, const char* function, const clang::Expr* left,
                         const clang::Expr* right)
    {
        const SourceLocation op_spelling =
            sources_.getSpellingLoc(left != nullptr ? llvm::cast<clang::BinaryOperator>(operation)->getOperatorLoc()
                                                    : llvm::cast<clang::UnaryOperator>(operation)->getOperatorLoc());
        const unsigned op_offset = sources_.getFileOffset(op_spelling);
        const auto definition = definition_range(op_offset);
        const clang::Expr* first = left != nullptr ? left : right;
        const std::optional<unsigned> begin = left != nullptr ? offset_in_definition(first->getBeginLoc(), definition, false)
                                                              : std::optional<unsigned>(op_offset);
        const std::optional<unsigned> end = offset_in_definition(right->getEndLoc(), definition, true);
        if (!begin || !end || *begin > op_offset || *end <= op_offset) {
            error(operation->getBeginLoc(), "arithmetic of a macro whose operands the translation cannot place in its "
                                            "definition (put the macro's parameters in parentheses)");
            return;
        }
        const std::string opening = std::string("dos_library::dos_op::") + function + "(";
        if (!macro_edits_.insert({*begin, *end, opening}).second)
            return;  // met at an earlier use of the macro
        const unsigned op_length = clang::Lexer::MeasureTokenLength(op_spelling, sources_, context_.getLangOpts());
        if (left != nullptr) {
            expression_edits_.push_back({*begin, *begin, opening, *end, ")"});
            token_edits_.push_back({op_offset, op_offset + op_length, ","});
        } else {
            token_edits_.push_back({op_offset, op_offset + op_length, opening});
        }
        closing_edits_.push_back({*end, *end, ")", *begin, opening});
        for (const clang::Expr* operand : {left, right})
            if (operand != nullptr)
                literal_type(operand);
    }

    void literal_type(const clang::Expr* operand)
    {
        const clang::Expr* bare = operand->IgnoreParenImpCasts();
        if (!sixteen_bits(bare->getType(), context_))
            return;
        const auto* literal = llvm::dyn_cast<clang::IntegerLiteral>(bare);
        if (literal == nullptr) {
            // A constant of the use's own (`INSIDE(-1)`): its host type would be the host's int.
            const clang::CharSourceRange chars = clang::Lexer::makeFileCharRange(
                clang::CharSourceRange::getTokenRange(bare->getSourceRange()), sources_, context_.getLangOpts());
            if (chars.isValid() && sources_.getFileID(chars.getBegin()) == main_ && bare->isIntegerConstantExpr(context_) &&
                !llvm::isa<clang::CharacterLiteral>(bare) && !bare->getType()->isEnumeralType())
                wrap(bare, bare->getType()->isUnsignedIntegerType() ? "(uint16_t)(" : "(int16_t)(", ")");
            return;
        }
        const SourceLocation at = sources_.getSpellingLoc(literal->getLocation());
        if (sources_.getFileID(at) != main_)
            return;
        const unsigned offset = sources_.getFileOffset(at);
        const std::string cast = literal->getType()->isUnsignedIntegerType() ? "(uint16_t)" : "(int16_t)";
        if (macro_edits_.insert({offset, offset, cast}).second)
            token_edits_.push_back({offset, offset, cast});
    }

    // ---- near objects made far

    void check_near_to_far(const clang::Expr* source, clang::QualType to)
    {
        if (pointer_kind(to) == PointerKind::near)
            return;
        const clang::Expr* bare = source->IgnoreParenImpCasts();
        const clang::QualType from = bare->getType();
        if (bare->isNullPointerConstant(context_, clang::Expr::NPC_ValueDependentIsNull) || far_array(bare))
            return;
        if ((from->isPointerType() && pointer_kind(from) == PointerKind::near && !from->isFunctionPointerType()) ||
            from->isArrayType())
            near_made_far(bare, source->getBeginLoc(), to);
    }

    void near_made_far(const clang::Expr* source, SourceLocation at, clang::QualType to)
    {
        const clang::Expr* bare = source->IgnoreParenImpCasts();
        if (llvm::isa<clang::StringLiteral>(bare)) {
            wrap(bare, "dos_library::far_string(", ")");
            return;
        }
        if (const clang::VarDecl* variable = object_of(bare); variable && kept_.count(variable)) {
            far_address(bare);
            return;
        }
        // A near pointer's value (a parameter, `row + 4`): the far address of the kept object it
        // points into, found where it runs.
        if (pointer_variable_of(bare) != nullptr) {
            wrap(bare, "(" + spell(to, "").text + ")(dos_library::far_of_near(", "))");
            return;
        }
        error(at, "the address of a near object made far that the translation cannot keep in far memory");
    }

    // The kept object's name, where its address is taken, becomes its far address:
    // `table` and `&count` become table.far() and count.far(); `&table[3]` and `table + 4` then
    // read as before, on far pointers.
    void far_address(const clang::Expr* expression)
    {
        const clang::Expr* bare = expression->IgnoreParenImpCasts();
        if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(bare); unary && unary->getOpcode() == clang::UO_AddrOf) {
            const clang::Expr* operand = unary->getSubExpr()->IgnoreParenImpCasts();
            if (const auto* reference = llvm::dyn_cast<clang::DeclRefExpr>(operand)) {
                replace(unary, reference->getDecl()->getName().str() + ".far()");
                handled_.insert(reference);
                return;
            }
            bare = operand;
        }
        while (true) {
            if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(bare))
                bare = subscript->getBase()->IgnoreParenImpCasts();
            else if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(bare); binary && binary->isAdditiveOp())
                bare = binary->getLHS()->IgnoreParenImpCasts();
            else
                break;
        }
        if (const auto* reference = llvm::dyn_cast<clang::DeclRefExpr>(bare)) {
            handled_.insert(reference);
            // Indexing the kept object gives its elements in far memory; only a bare name that
            // decays to a pointer needs its far address spelled.
            if (reference->getType()->isArrayType() && !subscripted(reference))
                replace(reference, reference->getDecl()->getName().str() + ".far()");
        }
    }

    bool subscripted(const clang::Expr* reference)
    {
        const clang::Expr* at = reference;
        for (int depth = 0; depth < 4; ++depth) {
            const auto parents = context_.getParents(*at);
            if (parents.empty())
                return false;
            if (const auto* subscript = parents[0].get<clang::ArraySubscriptExpr>())
                return subscript->getBase()->IgnoreParenImpCasts() == reference;
            const auto* cast = parents[0].get<clang::ImplicitCastExpr>();
            const auto* paren = parents[0].get<clang::ParenExpr>();
            if (cast == nullptr && paren == nullptr)
                return false;
            at = cast != nullptr ? static_cast<const clang::Expr*>(cast) : paren;
        }
        return false;
    }

    bool VisitDeclRefExprKept(const clang::DeclRefExpr* reference) { return kept_uses_.push_back(reference), true; }

    // Every other use of a kept object must be one that works on far memory: an element, its
    // value (a scalar), sizeof; a near pointer to it would reach nothing.
    void check_kept_uses()
    {
        for (const clang::DeclRefExpr* reference : kept_uses_) {
            if (handled_.count(reference))
                continue;
            const auto* variable = llvm::cast<clang::VarDecl>(reference->getDecl());
            // In sizeof's operand (`sizeof table / sizeof table[0]`, `sizeof(*table)`), which is not
            // evaluated: the size of its type.
            if (const clang::UnaryExprOrTypeTraitExpr* size = enclosing_sizeof(reference)) {
                if (sized_.insert(size).second)
                    replace(size, "sizeof(" + spell(size->getTypeOfArgument(), "").text + ")");
                continue;
            }
            if (subscripted(reference)) {
                // `&buf[i]` as a near pointer: the element's host byte.
                if (char_elements(variable->getType()) && near_address_of_element(reference))
                    replace(reference, cxx_name(variable->getName().str()) + ".near()");
                continue;
            }
            const auto parents = context_.getParents(*reference);
            if (parents.empty())
                continue;
            const auto* cast = parents[0].get<clang::ImplicitCastExpr>();
            const auto* address = parents[0].get<clang::UnaryOperator>();
            const bool addressed = address != nullptr && address->getOpcode() == clang::UO_AddrOf;
            if (!variable->getType()->isArrayType() && !addressed &&
                (cast == nullptr || cast->getCastKind() == clang::CK_LValueToRValue))
                continue;
            // A near pointer to it (the buffer filled near and copied far, `memset(buf, 0, n)`,
            // `p = buf + y * 320`): its bytes in emulated memory, which char elements share with
            // the host as they are.
            if (char_elements(variable->getType())) {
                const std::string near = cxx_name(variable->getName().str()) + ".near()";
                if (addressed)
                    replace(address, near);
                else
                    replace(reference, near);
                continue;
            }
            // Of other elements, the library's memory functions take its bytes (`memset(table, 0,
            // sizeof table)`, `fread(&count, 2, 1, f)`), which no typed near pointer reads.
            if (const clang::Expr* whole = addressed ? static_cast<const clang::Expr*>(address) : cast;
                whole != nullptr && made_void_pointer(whole)) {
                const std::string bytes = cxx_name(variable->getName().str()) + ".near_memory()";
                if (addressed)
                    replace(address, bytes);
                else
                    replace(reference, bytes);
                continue;
            }
            error(reference->getLocation(), "a near use of " + variable->getName().str() +
                                                ", which the program also makes far and which is therefore kept in far "
                                                "memory: only an object of char elements is reached by near pointers "
                                                "there (use this one through a far pointer or by its elements)");
        }
    }

    bool indexed(const clang::Expr* pointer)
    {
        const auto parents = context_.getParents(*pointer);
        const auto* subscript = parents.empty() ? nullptr : parents[0].get<clang::ArraySubscriptExpr>();
        return subscript != nullptr && subscript->getBase() == pointer;
    }

    // Whether an indexed name is the operand of a near `&` (`&buf[i]`, `&grid[y][x]`), or a row of
    // it is used as a near pointer (`grid[y]`).
    bool near_address_of_element(const clang::Expr* reference)
    {
        const clang::Expr* at = reference;
        for (int depth = 0; depth < 8; ++depth) {
            const auto parents = context_.getParents(*at);
            if (parents.empty())
                return false;
            if (const auto* unary = parents[0].get<clang::UnaryOperator>())
                return unary->getOpcode() == clang::UO_AddrOf && pointer_kind(unary->getType()) == PointerKind::near;
            const auto* next = parents[0].get<clang::Expr>();
            if (next == nullptr || !(llvm::isa<clang::ArraySubscriptExpr>(next) || llvm::isa<clang::ImplicitCastExpr>(next) ||
                                     llvm::isa<clang::ParenExpr>(next)))
                return false;
            // A row of an array of arrays that decays to a near pointer (`grid[y]`).
            if (const auto* decay = llvm::dyn_cast<clang::ImplicitCastExpr>(next);
                decay != nullptr && decay->getCastKind() == clang::CK_ArrayToPointerDecay &&
                llvm::isa<clang::ArraySubscriptExpr>(at->IgnoreParens()) && !indexed(decay))
                return pointer_kind(decay->getType()) == PointerKind::near;
            if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(next);
                subscript != nullptr && subscript->getBase()->IgnoreParenImpCasts() != at->IgnoreParenImpCasts() &&
                subscript->getBase()->IgnoreParenImpCasts() != at)
                return false;  // the name is an index, not the array
            at = next;
        }
        return false;
    }

    // Whether a pointer is at once converted to a near void * (an argument of memset, memcpy, fread).
    bool made_void_pointer(const clang::Expr* pointer)
    {
        const auto parents = context_.getParents(*pointer);
        const auto* cast = parents.empty() ? nullptr : parents[0].get<clang::ImplicitCastExpr>();
        return cast != nullptr && cast->getType()->isPointerType() && cast->getType()->getPointeeType()->isVoidType() &&
               pointer_kind(cast->getType()) == PointerKind::near;
    }

    const clang::UnaryExprOrTypeTraitExpr* enclosing_sizeof(const clang::Expr* expression)
    {
        const clang::Expr* at = expression;
        for (int depth = 0; depth < 8; ++depth) {
            const auto parents = context_.getParents(*at);
            if (parents.empty())
                return nullptr;
            if (const auto* size = parents[0].get<clang::UnaryExprOrTypeTraitExpr>())
                return size->getKind() == clang::UETT_SizeOf ? size : nullptr;
            at = parents[0].get<clang::Expr>();
            if (at == nullptr)
                return nullptr;
        }
        return nullptr;
    }

    bool char_elements(clang::QualType type) const
    {
        const clang::QualType element = context_.getBaseElementType(strip_object_tag(type));
        return element->isCharType() && !element->isEnumeralType();
    }

    // ---- the preprocessor's and the lexer's parts

    void plan_implicit_ints()
    {
        for (const SourceLocation at : diagnostics_.implicit_ints) {
            const SourceLocation spelling = sources_.getSpellingLoc(at);
            if (sources_.getFileID(spelling) != main_)
                continue;
            const unsigned offset = sources_.getFileOffset(spelling);
            token_edits_.push_back({offset, offset, "int16_t "});
        }
    }

    void blank_line_of(SourceLocation at)
    {
        const unsigned offset = sources_.getFileOffset(sources_.getSpellingLoc(at));
        unsigned begin = offset;
        while (begin > 0 && text_[begin - 1] != '\n')
            --begin;
        unsigned end = offset;
        while (end < text_.size() && text_[end] != '\n') {
            if (text_[end] == '\\' && end + 1 < text_.size() && text_[end + 1] == '\n') {
                end += 2;
                continue;
            }
            ++end;
        }
        blank(begin, end);
    }

    void blank(unsigned begin, unsigned end)
    {
        std::string lines;
        for (unsigned i = begin; i < end; ++i)
            if (text_[i] == '\n')
                lines += '\n';
        blanks_.push_back({begin, end, lines});
    }

    void plan_preprocessor()
    {
        for (const SourceLocation at : record_.directives)
            blank_line_of(at);
        for (const SourceRange range : record_.skipped) {
            const unsigned begin = sources_.getFileOffset(range.getBegin());
            const unsigned end = sources_.getFileOffset(range.getEnd());
            if (begin < end)
                blank(begin, end);
        }
    }

    bool skipped(unsigned offset) const
    {
        for (const Edit& blank : blanks_)
            if (offset >= blank.begin && offset < blank.end)
                return true;
        return false;
    }

    // The DOS words and the C++ keywords, by the lexer's tokens of the main file.
    void plan_words()
    {
        clang::Lexer lexer(main_, sources_.getBufferOrFake(main_), sources_, context_.getLangOpts());
        lexer.SetKeepWhitespaceMode(false);
        clang::Token token;
        while (!lexer.LexFromRawLexer(token)) {
            if (!token.is(clang::tok::raw_identifier))
                continue;
            const std::string word = token.getRawIdentifier().str();
            const unsigned offset = sources_.getFileOffset(token.getLocation());
            if (skipped(offset))
                continue;
            if (words_dropped.count(word))
                add_token_edit(offset, offset + token.getLength(), "");
            else if (far_words.count(word))
                far_tokens_.push_back(offset);
            else if (cxx_name(word) != word)
                keyword_tokens_.push_back({offset, offset + static_cast<unsigned>(token.getLength()), cxx_name(word)});
        }
    }

    bool inside(unsigned offset, const std::vector<Edit>& regions) const
    {
        for (const Edit& region : regions)
            if (offset >= region.begin && offset < region.end)
                return true;
        return false;
    }

    bool in_define(unsigned offset) const
    {
        unsigned begin = offset;
        while (begin > 0 && text_[begin - 1] != '\n')
            --begin;
        while (begin < offset && (text_[begin] == ' ' || text_[begin] == '\t'))
            ++begin;
        return text_[begin] == '#';
    }

    void write()
    {
        clang::Rewriter rewriter(sources_, context_.getLangOpts());
        std::vector<Edit> wholes;  // declarations spelled again
        for (const unsigned begin : far_groups_) {
            const auto& group = declaration_groups_[begin];
            Edit whole;
            if (span(SourceRange(group.front()->getBeginLoc(), group.back()->getEndLoc()), whole, true)) {
                whole.end = declarator_end(group.back(), whole.end);
                wholes.push_back(whole);
            }
        }
        std::vector<Edit> covered = wholes;
        covered.insert(covered.end(), regions_.begin(), regions_.end());

        // A far word outside what is spelled again: on a function or an object it says where the
        // DOS linker put it, which is dropped; on a pointer it would be lost, so it is an error.
        for (const unsigned offset : far_tokens_) {
            if (inside(offset, covered))
                continue;
            if (tagged_words_.count(offset) && !in_define(offset)) {
                error(sources_.getLocForStartOfFile(main_).getLocWithOffset(offset),
                      "a far pointer in a construct the translation does not spell (write it in a declaration, "
                      "a cast or sizeof)");
                continue;
            }
            if (!in_define(offset))
                token_edits_.push_back({offset, offset + static_cast<unsigned>(clang::Lexer::MeasureTokenLength(
                                                             sources_.getLocForStartOfFile(main_).getLocWithOffset(offset),
                                                             sources_, context_.getLangOpts())),
                                        ""});
        }
        for (const Edit& edit : keyword_tokens_)
            token_edits_.push_back(edit);
        if (!result_.errors.empty())
            return;

        auto apply = [&](std::vector<Edit>& edits, bool skip_covered, bool after) {
            // Stable: at one place, the order given says which text comes nearer the code.
            std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
                return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
            });
            edits.erase(std::unique(edits.begin(), edits.end(),
                                    [](const Edit& a, const Edit& b) {
                                        return a.begin == b.begin && a.end == b.end && a.text == b.text &&
                                               a.other_end == b.other_end && a.partner == b.partner;
                                    }),
                        edits.end());
            for (const Edit& edit : edits) {
                if (skipped(edit.begin))
                    continue;
                if (skip_covered && inside(edit.begin, covered))
                    continue;
                const clang::CharSourceRange range = range_of(edit);
                if (edit.begin == edit.end)
                    rewriter.InsertText(range.getBegin(), edit.text, after);
                else
                    rewriter.ReplaceText(range.getBegin(), edit.end - edit.begin, edit.text);
            }
        };
        // Tokens first (they lie inside what is replaced later), then what surrounds expressions.
        std::vector<Edit> tokens;
        for (const Edit& edit : token_edits_)
            if (!inside(edit.begin, regions_))
                tokens.push_back(edit);
        // An insertion where a token is also replaced (int16_t before a renamed main) joins it.
        for (Edit& insertion : tokens) {
            if (insertion.begin != insertion.end)
                continue;
            for (Edit& replacement : tokens)
                if (replacement.begin == insertion.begin && replacement.end > replacement.begin) {
                    replacement.text = insertion.text + replacement.text;
                    insertion.text.clear();
                    insertion.begin = insertion.end = ~0u;
                }
        }
        tokens.erase(std::remove_if(tokens.begin(), tokens.end(), [](const Edit& e) { return e.begin == ~0u; }), tokens.end());
        apply(tokens, false, true);
        // The traversal meets an outer expression before its parts: an opening inserted later goes
        // before one inserted earlier at the same place, and a closing after, so both lists are
        // applied innermost first.
        std::reverse(expression_edits_.begin(), expression_edits_.end());
        apply(expression_edits_, false, false);
        std::reverse(closing_edits_.begin(), closing_edits_.end());
        apply(closing_edits_, false, true);
        std::vector<Edit> regions = regions_;
        std::sort(regions.begin(), regions.end(), [](const Edit& a, const Edit& b) {
            return a.end - a.begin < b.end - b.begin;
        });
        // By the original length: what was inserted just after a region (a closing) stays.
        for (const Edit& edit : regions)
            if (!skipped(edit.begin))
                rewriter.ReplaceText(range_of(edit).getBegin(), edit.end - edit.begin, edit.text);
        plan_far_groups(rewriter);
        apply(extern_edits_, false, false);
        apply(prototypes_, false, false);
        apply(record_shapes_, false, true);
        for (const Edit& blank : blanks_)
            rewriter.ReplaceText(range_of(blank), blank.text);
        if (!result_.errors.empty())
            return;
        const clang::RewriteBuffer* buffer = rewriter.getRewriteBufferFor(main_);
        result_.cxx = buffer != nullptr ? std::string(buffer->begin(), buffer->end()) : text_.str();
        result_.ok = true;
    }

    clang::ASTContext& context_;
    clang::SourceManager& sources_;
    PreprocessorRecord& record_;
    CollectDiagnostics& diagnostics_;
    Translation& result_;
    const std::set<std::string>& library_;
    const ProgramFacts& program_;
    const std::map<std::string, std::string>& program_kept_;
    clang::FileID main_;
    llvm::StringRef text_;
    const clang::Decl* top_level_ = nullptr;
    const clang::FunctionDecl* current_function_ = nullptr;

    std::vector<Edit> token_edits_;
    std::vector<Edit> keyword_tokens_;
    std::vector<Edit> expression_edits_;
    std::vector<Edit> closing_edits_;
    std::vector<Edit> regions_;
    std::vector<Edit> prototypes_;
    std::vector<Edit> extern_edits_;
    std::vector<Edit> blanks_;
    std::map<unsigned, std::vector<clang::NamedDecl*>> declaration_groups_;
    std::set<unsigned> far_groups_;
    std::set<unsigned> tagged_words_;
    std::vector<unsigned> far_tokens_;
    std::set<const clang::FunctionDecl*> declared_;
    std::set<std::tuple<unsigned, unsigned, std::string>> macro_edits_;
    std::set<unsigned> for_inits_;
    std::set<const clang::Expr*> library_arguments_;
    std::set<const clang::RecordDecl*> far_records_;
    std::map<const clang::RecordDecl*, DosShape> shapes_;
    std::map<unsigned, std::set<std::string>> far_members_in_macros_;
    std::set<unsigned> near_members_in_macros_;
    std::vector<Edit> record_shapes_;
    std::set<const clang::VarDecl*> kept_;
    std::set<const clang::VarDecl*> made_declarations_;
    std::set<std::string> declared_names_;
    std::set<const clang::FunctionDecl*> gotos_;
    int switch_depth_ = 0;  // within a switch's body, whose case labels can pass a declaration
    std::set<const clang::DeclRefExpr*> handled_;
    std::vector<const clang::DeclRefExpr*> kept_uses_;
    std::set<const clang::UnaryExprOrTypeTraitExpr*> sized_;
};

// The functions of the DOS compilers' library, as the parser's headers declare them: a program
// may call one without its header, as C89 let it (the linker found it all the same).
class CollectLibraryNames : public clang::ASTConsumer {
public:
    explicit CollectLibraryNames(std::set<std::string>& names) : names_(names) {}
    bool HandleTopLevelDecl(clang::DeclGroupRef group) override
    {
        for (const clang::Decl* decl : group)
            if (const auto* function = llvm::dyn_cast<clang::FunctionDecl>(decl))
                names_.insert(function->getName().str());
        return true;
    }

private:
    std::set<std::string>& names_;
};

class CollectLibraryAction : public clang::ASTFrontendAction {
public:
    explicit CollectLibraryAction(std::set<std::string>& names) : names_(names) {}
    std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance&, llvm::StringRef) override
    {
        return std::make_unique<CollectLibraryNames>(names_);
    }

private:
    std::set<std::string>& names_;
};

const std::set<std::string>& library_names(const std::string& parse_headers)
{
    static std::map<std::string, std::set<std::string>> cache;
    auto found = cache.find(parse_headers);
    if (found != cache.end())
        return found->second;
    std::set<std::string>& names = cache[parse_headers];
    std::string code;
    for (const char* header : {"stdio.h", "stdlib.h", "string.h", "mem.h", "alloc.h", "malloc.h", "conio.h", "dos.h",
                               "math.h", "ctype.h", "time.h", "process.h", "bios.h"}) {
        std::ifstream probe(parse_headers + "/" + header);
        if (probe)
            code += std::string("#include <") + header + ">\n";
    }
    clang::tooling::runToolOnCodeWithArgs(std::make_unique<CollectLibraryAction>(names), code,
                                          {"-fsyntax-only", "--target=msp430", "-std=gnu89", "-nostdinc",
                                           "-Wno-everything", "-isystem", parse_headers},
                                          "library.c", "orbilo-cc");
    return names;
}

class TranslateConsumer : public clang::ASTConsumer {
public:
    TranslateConsumer(PreprocessorRecord& record, CollectDiagnostics& diagnostics, Translation& result,
                      const std::set<std::string>& library, const ProgramFacts& program)
        : record_(record), diagnostics_(diagnostics), result_(result), library_(library), program_(program)
    {}

    void HandleTranslationUnit(clang::ASTContext& context) override
    {
        if (!diagnostics_.errors.empty())
            return;
        Translator translator(context, record_, diagnostics_, result_, library_, program_);
        translator.run();
    }

private:
    PreprocessorRecord& record_;
    CollectDiagnostics& diagnostics_;
    Translation& result_;
    const std::set<std::string>& library_;
    const ProgramFacts& program_;
};

class TranslateAction : public clang::ASTFrontendAction {
public:
    TranslateAction(CollectDiagnostics& diagnostics, Translation& result, std::string parse_headers,
                    const ProgramFacts& program)
        : diagnostics_(diagnostics), result_(result), parse_headers_(std::move(parse_headers)), program_(program)
    {}

    std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance& compiler, llvm::StringRef) override
    {
        compiler.getDiagnostics().setClient(&diagnostics_, false);
        compiler.getPreprocessor().addPPCallbacks(
            std::make_unique<RecordPreprocessor>(compiler.getSourceManager(), record_, parse_headers_));
        return std::make_unique<TranslateConsumer>(record_, diagnostics_, result_, library_names(parse_headers_),
                                                   program_);
    }

private:
    CollectDiagnostics& diagnostics_;
    Translation& result_;
    std::string parse_headers_;
    const ProgramFacts& program_;
    PreprocessorRecord record_;
};

}  // namespace

Translation translate_file(const std::string& path, const TranslateOptions& options)
{
    Translation result;
    result.source = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.errors.push_back("orbilo-cc: cannot read " + path);
        return result;
    }
    std::stringstream code;
    code << in.rdbuf();

    // The DOS compilers' C: int of 16 bits, long of 32, little-endian, as clang's MSP430 target
    // has them; C89 with the GNU extensions (implicit int, K&R definitions, implicit declarations).
    std::vector<std::string> args = {"-x", "c", "-fsyntax-only", "--target=msp430", "-std=gnu89", "-nostdinc",
                                     "-ferror-limit=50", "-fno-color-diagnostics", "-fno-caret-diagnostics",
                                     "-Wno-everything", "-Wimplicit-int",
                                     "-isystem", options.parse_headers,
                                     // far, near, interrupt... are words of the DOS compilers' C, known
                                     // in a header that includes nothing
                                     "-include", "_orbilo.h"};
    for (const std::string& dir : options.include_dirs)
        args.push_back("-I" + dir);
    // The memory model: its macro (__LARGE__...), and whether a data pointer is far by default.
    args.push_back("-D__" + llvm::StringRef(options.model).upper() + "__");
    set_data_pointers_far(options.model == "compact" || options.model == "large" || options.model == "huge");
    for (const std::string& macro : options.macros)
        args.push_back(macro);

    // The program's own headers, taken into the source where the preprocessor read them; before
    // them, the prototypes of other sources' functions that it calls undeclared.
    SourceWithHeaders source = with_own_headers(path, code.str(), args);
    result.headers = source.headers;
    if (!options.declared_first.empty()) {
        std::string prototypes;
        for (const auto& [name, prototype] : options.declared_first)
            prototypes += prototype + ";\n";
        source.text = prototypes + "#line 1 " + quoted_file_name(path) + "\n" + source.text;
    }

    auto diagnostics = std::make_unique<CollectDiagnostics>();
    bool parsed = clang::tooling::runToolOnCodeWithArgs(
        std::make_unique<TranslateAction>(*diagnostics, result, options.parse_headers, options.program), source.text,
        dos_file_system(path, source.text), args, path, "orbilo-cc");
    if (parsed && !result.respelled.empty() && result.errors.empty() && diagnostics->errors.empty()) {
        // Declarations that shared a far were spelled one a declarator: the source read again.
        const std::string respelled = std::move(result.respelled);
        result = Translation{};
        result.source = path;
        result.respelled = respelled;
        result.headers = source.headers;
        diagnostics = std::make_unique<CollectDiagnostics>();
        parsed = clang::tooling::runToolOnCodeWithArgs(
            std::make_unique<TranslateAction>(*diagnostics, result, options.parse_headers, options.program),
            respelled, dos_file_system(path, respelled), args, path, "orbilo-cc");
    }
    result.respelled.clear();
    for (const auto& [name, prototype] : options.declared_first) {
        result.wanted_functions.insert(name);
        result.undeclared_calls.insert(name);
    }
    for (const std::string& message : diagnostics->errors)
        result.errors.push_back(message);
    if (!parsed && result.errors.empty())
        result.errors.push_back(path + ": error: the parser stopped");
    if (!result.errors.empty())
        result.ok = false;
    return result;
}

}  // namespace orbilo_cc
