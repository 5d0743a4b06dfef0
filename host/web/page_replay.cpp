#include "page_replay.h"

#include <emscripten.h>

#include <cstdlib>

#include "bios/bios_keys.h"

namespace host {

namespace {

// The page's list, five numbers an entry: what it is (0 a keystroke, 1 a key down or up, 2 the
// mouse), its moment in ns, then usage, modifiers, 0; usage, down (0 or 1), 0; or x, y, buttons.
// A malloc'd array of doubles, or null when the list is empty.
EM_JS(double*, js_page_typed_keys, (int* count), {
    const entries = Module.orbiloPage && Module.orbiloPage.typedKeys;
    HEAP32[count >> 2] = 0;
    if (!entries || entries.length === 0)
        return 0;
    const copy = _malloc(entries.length * 5 * 8);
    entries.forEach((entry, i) => {
        const at = (copy >> 3) + 5 * i;
        const mouse = entry.x !== undefined;
        const event = entry.down !== undefined;
        HEAPF64[at] = mouse ? 2 : event ? 1 : 0;
        HEAPF64[at + 1] = entry.ns;
        HEAPF64[at + 2] = mouse ? entry.x : entry.usage;
        HEAPF64[at + 3] = mouse ? entry.y : event ? (entry.down ? 1 : 0) : (entry.modifiers || 0);
        HEAPF64[at + 4] = mouse ? entry.buttons : 0;
    });
    HEAP32[count >> 2] = entries.length;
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

void schedule_page_replay(pc::Machine& machine, PageInput& input)
{
    int count = 0;
    double* entries = js_page_typed_keys(&count);
    if (entries == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const double* entry = entries + 5 * i;
        const auto at = static_cast<pc::Nanoseconds>(entry[1]);
        const int a = static_cast<int>(entry[2]), b = static_cast<int>(entry[3]);
        if (entry[0] == 2)
            input.enter_mouse(at, {a, b, static_cast<std::uint8_t>(static_cast<int>(entry[4]) & 7)});
        else if (entry[0] == 1)
            input.enter_key(at, a, b != 0);
        else if (const std::optional<pc::KeyStroke> key = page_keystroke(a, b))
            machine.schedule_key(at, *key);
    }
    std::free(entries);
}

}  // namespace host
