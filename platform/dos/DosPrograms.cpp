#include "platform/dos/DosPrograms.h"

#include <cstring>

#include "core/EnvBlock.h"
#include "core/Memory.h"
#include "platform/dos/RealMode.h"

namespace zarn {
namespace dos {

namespace {

// Where the pieces of an EXEC go in the transfer buffer.
constexpr size_t kPathAt = 0;
constexpr size_t kTailAt = 256;
constexpr size_t kFcbAt = 400;  // two blank file control blocks, 37 bytes each
constexpr size_t kBlockAt = 480;

struct __attribute__((packed)) ExecBlock {
  u16 environment;
  u16 tailOffset, tailSegment;
  u16 fcb1Offset, fcb1Segment;
  u16 fcb2Offset, fcb2Segment;
};

class DosPrograms final : public ProgramStarter, public HeapObject {
 public:
  ProgramResult start(const char* path, const char* tail, EnvBlock& env, ChildHandover& handover) override {
    ProgramResult result;
    size_t pathLength = std::strlen(path);
    size_t tailLength = std::strlen(tail);
    if (pathLength >= kTailAt - kPathAt) {
      result.errorValue = 2;
      return result;
    }
    if (tailLength > (size_t)kMaxCommandTail) tailLength = kMaxCommandTail;
    // Before the pieces go into the transfer buffer: handing the console
    // over writes out what it holds through that buffer.
    handover.beforeChild();
    char* buffer = transferBuffer();
    std::memcpy(buffer + kPathAt, path, pathLength + 1);
    // The tail as DOS keeps it: its length, the characters, a carriage return.
    buffer[kTailAt] = (char)tailLength;
    std::memcpy(buffer + kTailAt + 1, tail, tailLength);
    buffer[kTailAt + 1 + tailLength] = '\r';
    for (size_t f = 0; f < 2; ++f) {
      char* fcb = buffer + kFcbAt + f * 37;
      std::memset(fcb, 0, 37);
      std::memset(fcb + 1, ' ', 11);
    }
    ExecBlock block;
    // The environment area starts a DOS memory block: offset 0 of its segment.
    block.environment = segmentOf(env.base());
    block.tailSegment = block.fcb1Segment = block.fcb2Segment = transferSegment();
    block.tailOffset = transferOffset(kTailAt);
    block.fcb1Offset = transferOffset(kFcbAt);
    block.fcb2Offset = transferOffset(kFcbAt + 37);
    std::memcpy(buffer + kBlockAt, &block, sizeof block);

    RealRegs r;
    r.eax = 0x4B00;
    r.ds = r.es = transferSegment();
    r.edx = transferOffset(kPathAt);
    r.ebx = transferOffset(kBlockAt);
    callReal(0x21, r);
    bool failed = r.carry();
    u16 error = r.ax();
    RealRegs code;
    if (!failed) code = dosCall(0x4D00);
    handover.afterChild();

    if (failed) {
      result.errorValue = error;
      return result;
    }
    result.started = true;
    result.returnCode = code.ax();  // termination type in the high byte
    return result;
  }
};

}  // namespace

ProgramStarter* createDosPrograms() { return new DosPrograms; }

}  // namespace dos
}  // namespace zarn
