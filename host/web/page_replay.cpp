#include "page_replay.h"

#include <emscripten.h>

#include <cstdlib>

#include "bios/bios_keys.h"

namespace host {

namespace {

// The keys typed on the page: usage, modifiers and the emulated time in ns, three numbers a key.
// A malloc'd array of doubles, or null when there are none.
EM_JS(double*, js_page_typed_keys, (int* count), {
    const keys = Module.orbiloPage && Module.orbiloPage.typedKeys;
    HEAP32[count >> 2] = 0;
    if (!keys || keys.length === 0)
        return 0;
    const copy = _malloc(keys.length * 3 * 8);
    keys.forEach((key, i) => {
        HEAPF64[(copy >> 3) + 3 * i] = key.usage;
        HEAPF64[(copy >> 3) + 3 * i + 1] = key.modifiers;
        HEAPF64[(copy >> 3) + 3 * i + 2] = key.ns;
    });
    HEAP32[count >> 2] = keys.length;
    return copy;
});

}  // namespace

std::optional<pc::KeyStroke> page_keystroke(int usage, int modifiers)
{
    const pc::KeyDefinition* key = pc::key_by_usage(usage);
    if (key == nullptr)
        return std::nullopt;
    const auto flags = static_cast<std::uint8_t>(((modifiers & 1) ? pc::ShiftLeft : 0) | ((modifiers & 2) ? pc::ShiftCtrl : 0) |
                                                 ((modifiers & 4) ? pc::ShiftAlt : 0) | ((modifiers & 8) ? pc::ShiftCapsLock : 0) |
                                                 ((modifiers & 16) ? pc::ShiftNumLock : 0));
    return pc::keystroke_for(*key, flags);
}

void schedule_page_replay(pc::Machine& machine)
{
    int count = 0;
    double* keys = js_page_typed_keys(&count);
    if (keys == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (const std::optional<pc::KeyStroke> key = page_keystroke(static_cast<int>(keys[3 * i]), static_cast<int>(keys[3 * i + 1])))
            machine.schedule_key(static_cast<pc::Nanoseconds>(keys[3 * i + 2]), *key);
    std::free(keys);
}

}  // namespace host
