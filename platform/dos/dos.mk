# ZARN.EXE: the portable folders and platform/dos, compiled as 32-bit code
# for the 386 without the host's libraries (not even the compiler's: it is
# built for later processors), linked behind the real-mode runner into an MZ
# program. Run through `make dos` from the top folder.
BUILD ?= build-dos
OBJ := $(BUILD)/obj

CXX := g++
AS := gcc
LD := ld
OBJCOPY := objcopy
# The interpreter's stack lives in extended memory; this is the runner's own,
# in conventional memory, for the start and for DOS calls.
STACK_BYTES := 32768

# Everything of the interpreter but the host's entries and services.
HOST_ONLY := shell/Main.cpp shell/ZscMain.cpp shell/ProgramStart.cpp \
  $(addprefix platform/,Host%.cpp Terminal.cpp Signals.cpp RenderTimer.cpp Stack.cpp \
    SystemErrors.cpp ConsoleStyle.cpp KeyDecoder.cpp)
PORTABLE := $(filter-out $(HOST_ONLY),$(wildcard core/*.cpp lexer/*.cpp runner/*.cpp language/*.cpp \
  builtins/*.cpp shell/*.cpp platform/*.cpp))
DOS_SOURCES := $(wildcard platform/dos/*.cpp platform/dos/runtime/*.cpp)
SOURCES := $(PORTABLE) $(DOS_SOURCES)
OBJECTS := $(OBJ)/platform/dos/runner/Runner.o $(SOURCES:%.cpp=$(OBJ)/%.o)

CXXFLAGS := -m32 -march=i386 -Os -DZARN_SIZE_FIRST -std=c++17 -ffreestanding -fno-exceptions -fno-rtti \
  -nostdinc -nostdinc++ -isystem platform/dos/runtime/include -isystem $(shell $(CXX) -print-file-name=include) \
  -I. -fno-pic -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector \
  -fcf-protection=none -ffunction-sections -fdata-sections -Wall -Wextra -MMD -MP

.PHONY: all fault-probe dist
all: $(BUILD)/ZARN.EXE

# ZARN.ZIP, the package for DOS users (tools/dos_dist.sh), with the host
# tool that turns the manual into DOS text.
dist: $(BUILD)/ZARN.EXE $(BUILD)/dostext
	@echo "  ZIP   $(BUILD)/ZARN.ZIP"
	@bash tools/dos_dist.sh $(BUILD)
$(BUILD)/dostext: tools/dostext.cpp platform/PcCharset.cpp platform/PcCharset.h
	@mkdir -p $(BUILD)
	@echo "  HOST  $@"
	@g++ -std=c++17 -O2 -Wall -Wextra -I. tools/dostext.cpp platform/PcCharset.cpp -o $@

# FAULT.EXE (tests/dos/FaultProbe.cpp): everything of ZARN.EXE but its entry,
# and a main that faults, for the tests of the fault report.
PROBE_OBJECTS := $(filter-out $(OBJ)/platform/dos/DosMain.o,$(OBJECTS)) $(OBJ)/tests/dos/FaultProbe.o
fault-probe: $(BUILD)/FAULT.EXE
$(BUILD)/FAULT.EXE: $(PROBE_OBJECTS) platform/dos/runner/Zarn.ld
	@echo "  LD    $@"
	@$(LD) -m elf_i386 -T platform/dos/runner/Zarn.ld --defsym STACK_BYTES=$(STACK_BYTES) --gc-sections \
	  --no-warn-rwx-segments $(PROBE_OBJECTS) -o $(BUILD)/FAULT.elf
	@$(OBJCOPY) -O binary $(BUILD)/FAULT.elf $@

$(BUILD)/ZARN.EXE: $(OBJECTS) platform/dos/runner/Zarn.ld
	@echo "  LD    $@"
	@$(LD) -m elf_i386 -T platform/dos/runner/Zarn.ld --defsym STACK_BYTES=$(STACK_BYTES) --gc-sections \
	  --no-warn-rwx-segments -Map $(BUILD)/ZARN.map $(OBJECTS) -o $(BUILD)/ZARN.elf
	@! objdump -d $(BUILD)/ZARN.elf | grep -E '\s(endbr32|cmov[a-z]*|bswap|cmpxchg[a-z0-9]*|xadd|cpuid|rdtsc|invlpg)\s' \
	  || { echo "ZARN.elf holds instructions the 386 does not have"; exit 1; }
	@$(OBJCOPY) -O binary $(BUILD)/ZARN.elf $@
	@echo "$@: $$(stat -c %s $@) bytes"
	@[ $$(stat -c %s $@) -le 131072 ] || echo "warning: $@ is larger than its 128 KB budget"

# The VM's loop is where scripts spend their time: it is built for speed
# (a few KB more) where the rest is built for size.
$(OBJ)/language/Vm.o: CXXFLAGS := $(filter-out -Os -DZARN_SIZE_FIRST,$(CXXFLAGS)) -O2

$(OBJ)/%.o: %.cpp
	@mkdir -p $(dir $@)
	@echo "  CXX   $<"
	@$(CXX) $(CXXFLAGS) -c $< -o $@

$(OBJ)/platform/dos/runner/Runner.o: platform/dos/runner/Runner.S
	@mkdir -p $(dir $@)
	@echo "  AS    $<"
	@$(AS) -m32 -c $< -o $@

-include $(OBJECTS:.o=.d) $(OBJ)/tests/dos/FaultProbe.d
