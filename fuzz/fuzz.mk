# Builds the libFuzzer targets (scripts/fuzz.sh runs make with this file from the top folder).
# Each source is compiled once into build/fuzz/obj (again only when it or a header it includes is
# newer), the shared sources go into one archive per part, and each target links only the members
# it uses.
CXX := clang++-16
OUT := build/fuzz
OBJ := $(OUT)/obj
# -Wno-unused-private-field: on Linux the dispatch helper (platform/automation.h) has no type
# libraries to use its fields for; clang warns where GCC, which builds the rest, does not.
CXXFLAGS := -std=c++20 -O1 -gline-tables-only -Wall -Wextra -Werror -Wno-unused-private-field -I. \
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
LDFLAGS := -fsanitize=fuzzer,address,undefined

simulator_sources := $(wildcard simulator/*.cpp)
platform_sources := $(wildcard platform/*.cpp platform/linux/*.cpp)
module_sources := $(addprefix module/frame/,class_factory.cpp library_lifetime.cpp data_model.cpp dispatch.cpp \
  icons.cpp item_registration.cpp kernel_information.cpp registration.cpp) \
  $(wildcard module/variables/*.cpp module/commands/*.cpp module/presentation/*.cpp module/relations/*.cpp \
  module/methods/*.cpp module/vocabulary/*.cpp module/schema/*.cpp module/util/*.cpp)
refhost_sources := $(wildcard refhost/*.cpp)
# The tool's value parsers and what they need, not its commands.
tool_sources := $(addprefix tools/qrv410/,literals.cpp edit_check.cpp fault_options.cpp device_store.cpp \
  factory_values.cpp texts.cpp value_format.cpp text_table.cpp device_host.cpp output.cpp network_device.cpp)

object = $(OBJ)/$(1:.cpp=.o)
objects = $(foreach s,$(1),$(call object,$(s)))

# The factory data set built into the reference host, as refhost/CMakeLists.txt makes it.
$(OBJ)/refhost/factory_data_set.cpp: refhost/factory_data_set.json refhost/factory_data_set.cpp.in
	@mkdir -p $(@D)
	bytes=$$(od -An -v -tx1 $< | tr -s ' \n' ' ' | sed -E 's/ ?([0-9a-f]{2})/0x\1,/g'); \
	  sed "s/@factory_bytes@/$$bytes/" refhost/factory_data_set.cpp.in > $@

$(OBJ)/%.o: %.cpp
	@mkdir -p $(@D)
	$(CXX) $(CXXFLAGS) -MMD -MP -c $< -o $@
$(OBJ)/refhost/loaded_module.o: CXXFLAGS += '-DREFHOST_MODULE_FILE_NAME="XDLKVS_H9ed40201.so"'
$(OBJ)/refhost/factory_data_set.o: $(OBJ)/refhost/factory_data_set.cpp
	$(CXX) $(CXXFLAGS) -c $< -o $@

$(OBJ)/libsimulator.a: $(call objects,$(simulator_sources))
$(OBJ)/libplatform.a: $(call objects,$(platform_sources))
$(OBJ)/libmodule.a: $(call objects,$(module_sources))
$(OBJ)/librefhost.a: $(call objects,$(refhost_sources)) $(OBJ)/refhost/factory_data_set.o
$(OBJ)/libtool.a: $(call objects,$(tool_sources))
$(OBJ)/lib%.a:
	rm -f $@ && ar rcs $@ $^

# What each target links, beyond its own source: the archives in link order.
frame_fuzzer_libs := simulator
hart_ip_fuzzer_libs := simulator
item_name_fuzzer_libs := refhost module simulator platform
data_set_value_fuzzer_libs := refhost module simulator platform
reply_frame_fuzzer_libs := refhost module simulator platform
data_set_file_fuzzer_libs := refhost simulator platform
registration_store_fuzzer_libs := platform
tool_value_fuzzer_libs := tool refhost module simulator platform

targets := frame_fuzzer hart_ip_fuzzer item_name_fuzzer data_set_value_fuzzer reply_frame_fuzzer data_set_file_fuzzer \
  registration_store_fuzzer tool_value_fuzzer

.SECONDEXPANSION:
$(addprefix $(OUT)/bin/,$(targets)): $(OUT)/bin/%: $(OBJ)/fuzz/%.o $$(foreach l,$$($$*_libs),$(OBJ)/lib$$(l).a)
	@mkdir -p $(@D)
	$(CXX) $(LDFLAGS) $^ -ldl -lpthread -o $@

-include $(shell find $(OBJ) -name '*.d' 2>/dev/null)
