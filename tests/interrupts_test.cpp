// Hardware interrupts on the emulated PC: the timer's INT 08h at the PIT's rate, the user tick,
// the keyboard's INT 09h with its scan codes at 60h, the interrupt controller's EOI and mask,
// and handlers chaining to the BIOS's.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orbilo/dos.h"
#include "machine_fixture.h"

namespace {

// What the handlers below saw. A handler is a plain function, so its state is the program's.
int timer_calls = 0;
int chain_every = 0;  // 0: never chain to the BIOS's timer handler
std::vector<std::uint8_t> codes_read;
bool send_eoi = true;
bool chain_keyboard = false;
interrupt_handler old_timer = nullptr;
interrupt_handler old_keyboard = nullptr;

void counting_timer()
{
    ++timer_calls;
    if (chain_every != 0 && timer_calls % chain_every == 0)
        old_timer();  // the BIOS's handler counts the tick and sends the EOI
    else
        outp(0x20, 0x20);
}

void user_tick() { ++timer_calls; }

void reading_keyboard()
{
    codes_read.push_back(inp(0x60));
    if (chain_keyboard)
        old_keyboard();  // the BIOS reads 60h again, queues the key and sends the EOI
    else if (send_eoi)
        outp(0x20, 0x20);
}

struct Interrupts : MachineTest {
    Interrupts()
    {
        timer_calls = chain_every = 0;
        codes_read.clear();
        send_eoi = true;
        chain_keyboard = false;
        old_timer = getvect(8);
        old_keyboard = getvect(9);
    }

    void set_timer_reload(std::uint16_t reload)
    {
        outp(0x43, 0x3C);
        outp(0x40, static_cast<std::uint8_t>(reload));
        outp(0x40, static_cast<std::uint8_t>(reload >> 8));
    }
};

TEST_F(Interrupts, ATimerHandlerRunsAtTheReprogrammedRateOnVirtualTime)
{
    setvect(8, counting_timer);
    set_timer_reload(1193);  // 1,193,182 / 1193: 1000.15 interrupts a second
    const std::uint32_t ticks = machine.tick_count();
    delay(1000);
    EXPECT_EQ(timer_calls, 1000);
    // The handler never chained to the BIOS's, so the BIOS tick count stood still.
    EXPECT_EQ(machine.tick_count(), ticks);
    setvect(8, old_timer);
    set_timer_reload(0);
    machine.wait_until(machine.now() + 10 * BiosTickNs + pc::ns_from_us(1));  // a whole period from the write
    EXPECT_EQ(machine.tick_count(), ticks + 10);  // and goes on from there, at the BIOS rate
    EXPECT_EQ(timer_calls, 1000);
}

TEST_F(Interrupts, ChainingToTheBiosHandlerKeepsTheTickCount)
{
    chain_every = 55;  // about the BIOS's 18.2 a second from 1000 a second
    setvect(8, counting_timer);
    set_timer_reload(1193);
    const std::uint32_t ticks = machine.tick_count();
    delay(2000);
    EXPECT_EQ(timer_calls, 2000);
    EXPECT_EQ(machine.tick_count() - ticks, 2000u / 55);
}

TEST_F(Interrupts, TheUserTickRunsAtEachBiosTick)
{
    setvect(0x1C, user_tick);
    const std::uint32_t ticks = machine.tick_count();
    delay(10'000);
    EXPECT_EQ(timer_calls, 182);  // 10 s x 18.2065
    EXPECT_EQ(machine.tick_count() - ticks, 182u);
    setvect(0x1C, nullptr);  // back to the BIOS's own
    delay(1000);
    EXPECT_EQ(timer_calls, 182);
}

TEST_F(Interrupts, AKeyGivesItsMakeThenItsBreakCodeAndTheChainedBiosQueuesIt)
{
    chain_keyboard = true;
    setvect(9, reading_keyboard);
    machine.schedule_key(pc::ns_from_ms(250), {'x', 0x2D});
    delay(250);
    EXPECT_EQ(codes_read, (std::vector<std::uint8_t>{0x2D}));
    ASSERT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'x');
    delay(pc::KeyHoldNs / 1'000'000);
    EXPECT_EQ(codes_read, (std::vector<std::uint8_t>{0x2D, 0xAD}));
    EXPECT_FALSE(kbhit());  // a release queues nothing
}

TEST_F(Interrupts, AHandlerThatDoesNotChainKeepsKeysFromTheBuffer)
{
    setvect(9, reading_keyboard);
    machine.schedule_key(pc::ns_from_ms(10), {27, pc::ScanEscape});
    delay(200);
    EXPECT_EQ(codes_read, (std::vector<std::uint8_t>{0x01, 0x81}));
    EXPECT_FALSE(kbhit());
    setvect(9, old_keyboard);
    machine.schedule_key(machine.now() + pc::ns_from_ms(10), {'a', 0x1E});
    EXPECT_EQ(getch(), 'a');
}

TEST_F(Interrupts, WithoutAnEoiTheControllerHoldsEveryLaterRequest)
{
    send_eoi = false;
    setvect(9, reading_keyboard);
    setvect(8, counting_timer);
    machine.schedule_key(pc::ns_from_ms(10), {'a', 0x1E});
    delay(200);
    // IRQ 1 stays in service: its break code and the lower lines wait; the timer outranks it.
    EXPECT_EQ(codes_read, (std::vector<std::uint8_t>{0x1E}));
    EXPECT_EQ(machine.pic().in_service(), 0x02);
    EXPECT_GT(timer_calls, 0);
    outp(0x20, 0x20);  // the EOI lets the waiting break code in at once
    EXPECT_EQ(codes_read, (std::vector<std::uint8_t>{0x1E, 0x9E}));
}

TEST_F(Interrupts, DisabledOrMaskedInterruptsWaitAndThenRunOnce)
{
    setvect(8, counting_timer);
    disable();
    delay(1000);
    EXPECT_EQ(timer_calls, 0);
    enable();  // the requests collapsed into one, which runs now
    EXPECT_EQ(timer_calls, 1);

    outp(0x21, inp(0x21) | 0x01);  // mask IRQ 0
    delay(1000);
    EXPECT_EQ(timer_calls, 1);
    outp(0x21, inp(0x21) & ~0x01);
    EXPECT_EQ(timer_calls, 2);
}

TEST_F(Interrupts, TheBiosHandlersAcknowledgeWithAnEoiToPort20h)
{
    machine.start_port_log();
    machine.schedule_key(pc::ns_from_ms(10), {'a', 0x1E});
    delay(20);
    const std::vector<pc::PortAccess> expected = {{0x60, 0x1E, false}, {0x20, 0x20, true}};
    EXPECT_EQ(machine.port_log(), expected);
    EXPECT_EQ(getch(), 'a');
}

TEST_F(Interrupts, TheBiosKeepsTheShiftStateFromTheScanCodes)
{
    REGS regs;
    const auto shift_flags = [&] {
        regs.h.ah = 0x02;
        int86(0x16, &regs, &regs);
        return regs.h.al;
    };
    machine.keyboard_controller().send(0x2A);  // left Shift down
    machine.keyboard_controller().send(0x3A);  // Caps Lock pressed and released
    machine.keyboard_controller().send(0xBA);
    EXPECT_EQ(shift_flags(), pc::ShiftLeft | pc::ShiftCapsLock);
    machine.keyboard_controller().send(0xAA);  // left Shift up
    EXPECT_EQ(shift_flags(), pc::ShiftCapsLock);
    EXPECT_FALSE(kbhit());
}

TEST_F(Interrupts, TheVectorsStartWithTheBiosAndDosServices)
{
    for (int vector : {0x08, 0x09, 0x10, 0x16, 0x1A, 0x1C, 0x21})
        EXPECT_EQ(getvect(vector), machine.vector(static_cast<std::uint8_t>(vector)));
    setvect(0x10, user_tick);
    EXPECT_EQ(getvect(0x10), &user_tick);
    REGS regs;
    int86(0x10, &regs, &regs);  // INT 10h now runs the program's handler
    EXPECT_EQ(timer_calls, 1);
    _dos_setvect(0x10, nullptr);
    regs.h.ah = 0x0F;
    int86(0x10, &regs, &regs);
    EXPECT_EQ(timer_calls, 1);
    EXPECT_EQ(regs.h.al, 0x03);
}

// Handlers that raise their own vector (or each other's) without end: the run stops with the
// loop named, as a real PC's stack overflow would end the program, and the host's stack holds.
void raise_vector(int vector)
{
    REGS regs;
    int86(vector, &regs, &regs);
}
void timer_raising_timer() { raise_vector(0x08); }
void tick_raising_tick() { raise_vector(0x1C); }
void timer_raising_tick() { raise_vector(0x1C); }
void tick_raising_timer() { raise_vector(0x08); }

TEST_F(Interrupts, AHandlerThatRaisesItsOwnVectorEndsTheRunNamingTheLoop)
{
    const struct {
        const char* what;
        interrupt_handler timer;
        interrupt_handler tick;
        const char* loop;
    } cases[] = {
        {"INT 08h calling INT 08h", timer_raising_timer, nullptr, "(INT 08h -> INT 08h)"},
        {"INT 1Ch calling INT 1Ch", nullptr, tick_raising_tick, "(INT 1Ch -> INT 1Ch)"},
        {"INT 08h and 1Ch calling each other", timer_raising_tick, tick_raising_timer,
         "(INT 08h -> INT 1Ch -> INT 08h)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Machine fresh{pc::MachineConfig{}};
        pc::MachineBinding bound_fresh(fresh);
        if (c.timer != nullptr)
            setvect(0x08, c.timer);
        if (c.tick != nullptr)
            setvect(0x1C, c.tick);
        try {
            delay(100);
            ADD_FAILURE() << "the program ran on";
        } catch (const pc::MachineStopped& stop) {
            EXPECT_EQ(stop.reason(), pc::StopReason::host_fault);
        }
        ASSERT_TRUE(fresh.host_fault());
        try {
            std::rethrow_exception(fresh.host_fault());
        } catch (const pc::ProgramFault& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.loop), std::string::npos) << fault.what();
        }
        EXPECT_THROW(delay(1), pc::MachineStopped);  // nothing runs on past it
    }
}

}  // namespace
