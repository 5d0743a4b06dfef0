// Every device's reset gives back its power-on state, whatever a program left in it.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "bios/keyboard.h"
#include "chips/keyboard_controller.h"
#include "dos/far_heap.h"
#include "machine/interrupt_vectors.h"
#include "machine/scheduler.h"
#include "machine_fixture.h"
#include "orbilo/dos.h"

namespace {

using DeviceReset = MachineTest;

void nothing() {}

TEST_F(DeviceReset, VgaForgetsItsMemoryRegistersAndColours)
{
    set_mode(0x13);
    outp(0x3C4, 0x04);
    outp(0x3C5, 0x06);  // unchained
    outp(0x3C4, 0x02);
    outp(0x3C5, 0x0F);
    for (std::uint16_t offset = 0; offset < 0x2000; ++offset)
        pc::bound_memory().write8(0xA0000 + offset, static_cast<std::uint8_t>(offset | 1));
    outp(0x3C8, 7);
    outp(0x3C9, 1), outp(0x3C9, 2), outp(0x3C9, 3);
    machine.sync();

    pc::Vga& vga = machine.vga();
    vga.reset();
    pc::Memory other_memory;
    pc::MachineLog other_log;
    const pc::Vga fresh(other_memory, other_log);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(vga.sequencer()[i], fresh.sequencer()[i]) << "sequencer " << i;
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(vga.graphics()[i], fresh.graphics()[i]) << "graphics " << i;
    for (unsigned i = 0; i < 25; ++i)
        EXPECT_EQ(vga.crtc()[i], fresh.crtc()[i]) << "crtc " << i;
    EXPECT_EQ(vga.sequencer().index(), 0);
    for (unsigned i = 0; i < pc::AttributeRegisterCount; ++i)
        EXPECT_EQ(vga.attribute()[i], fresh.attribute()[i]) << "attribute " << i;
    EXPECT_EQ(vga.misc_output(), fresh.misc_output());
    EXPECT_EQ(vga.frame_serial(), 0u);
    EXPECT_EQ(vga.latched_start_address(), fresh.latched_start_address());
    EXPECT_TRUE(vga.dac().colors() == fresh.dac().colors());
    for (unsigned plane = 0; plane < 4; ++plane)
        for (std::uint16_t offset = 0; offset < 0x2000; ++offset)
            ASSERT_EQ(vga.plane_byte(plane, offset), 0) << "plane " << plane << " offset " << offset;
}

TEST_F(DeviceReset, ChipsAndServicesForgetWhatTheProgramDid)
{
    pc::Keyboard keyboard;
    keyboard.push({'a', 0x1E});
    keyboard.reset();
    EXPECT_TRUE(keyboard.empty());

    pc::KeyboardController controller;
    controller.send(0x1E);
    controller.write_system_control(0x80);
    controller.reset();
    EXPECT_FALSE(controller.load_next());
    EXPECT_EQ(controller.read_system_control(), 0);

    pc::MachineLog log;
    pc::FarHeap heap(0x2000, 0xA000, log);
    const std::uint32_t all_free = heap.bytes_free();
    EXPECT_TRUE(heap.allocate(1000));
    heap.release(far_ptr<void>(0x3000, 0));  // not a block: refused and counted
    heap.reset();
    EXPECT_EQ(heap.bytes_free(), all_free);
    EXPECT_EQ(heap.bad_releases(), 0u);

    pc::InterruptVectors vectors;
    vectors.set(0x1C, nothing);
    vectors.reset();
    EXPECT_TRUE(vectors.is_power_on(0x1C));

    cputs("some text\r\nmore");
    machine.console().set_text_attribute(0x1E);
    machine.console().set_text_window({2, 2, 10, 40});
    machine.console().push_back_key('x');
    machine.console().reset();
    EXPECT_EQ(machine.console().transcript(), "");
    EXPECT_EQ(machine.console().text_attribute(), 0x07);
    EXPECT_EQ(machine.console().text_window().bottom, 24);
    EXPECT_FALSE(machine.console().key_pushed_back());
}

TEST(Scheduler, RunsByTimeThenInTheOrderGiven)
{
    pc::Scheduler scheduler;
    std::string order;
    scheduler.schedule(20, [&] { order += 'c'; });
    scheduler.schedule(10, [&] { order += 'a'; });
    scheduler.schedule(10, [&] { order += 'b'; });
    EXPECT_EQ(scheduler.next_time(), 10);
    while (scheduler.next_time() != std::numeric_limits<pc::Nanoseconds>::max())
        scheduler.take_next()();
    EXPECT_EQ(order, "abc");
    scheduler.schedule(5, [] {});
    scheduler.reset();
    EXPECT_EQ(scheduler.next_time(), std::numeric_limits<pc::Nanoseconds>::max());
}

}  // namespace
