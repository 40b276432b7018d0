# Debian's hardening flags, as `dpkg-buildflags` gives them with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all (stack-clash and cf-protection from dpkg 1.22 on),
# written out here so that a build needs no dpkg-dev:
# checked reads and writes of known-size buffers (_FORTIFY_SOURCE=2, which needs the
# optimiser), a canary in every function with a local array or address-taken local, probed
# stack growth, control-flow protection, printf formats that cannot come from data, a
# position-independent program, and the relocation tables made read-only after start-up with
# every symbol bound then (relro and bind-now). Bind-now binds every symbol the program imports
# (under a hundred) at start-up instead of each at its first call: some 38,000 instructions,
# a few per cent of a run that is over in a few milliseconds.
#
# Builds under the sanitizers (the tests) and the fuzz build keep their own instrumentation
# instead; _FORTIFY_SOURCE would replace the calls that AddressSanitizer intercepts.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

function(velko_add_hardening_flags)
  # Each flag is checked, and used, only where the compiler and the machine have it
  # (-fcf-protection is x86's); -Werror=format-security is checked with the -Wformat it needs.
  set(compile_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection
      "-Wformat -Werror=format-security" -fPIE)
  foreach(flag IN LISTS compile_flags)
    string(MAKE_C_IDENTIFIER "VELKO_HAVE${flag}" have)
    check_cxx_compiler_flag("${flag}" ${have})
    if(${have})
      separate_arguments(flag UNIX_COMMAND "${flag}")
      add_compile_options(${flag})
    endif()
  endforeach()
  # The C library warns, and -Werror fails, when fortifying without optimising.
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
  foreach(flag -pie LINKER:-z,relro LINKER:-z,now)
    string(MAKE_C_IDENTIFIER "VELKO_HAVE_${flag}" have)
    check_linker_flag(CXX ${flag} ${have})
    if(${have})
      add_link_options(${flag})
    endif()
  endforeach()
endfunction()

if(NOT VELKO_SANITIZE AND NOT VELKO_FUZZ)
  velko_add_hardening_flags()
endif()
