# The hardening a Debian package build gets from dpkg-buildflags (with bindnow), on every
# optimised build: _FORTIFY_SOURCE needs optimisation, and the sanitizer and fuzz builds have
# checks of their own.
option(MARIVELLE_HARDEN "Build optimised code with the distribution's hardening flags" ON)
if(MARIVELLE_HARDEN AND NOT MARIVELLE_SANITIZE AND NOT MARIVELLE_FUZZ)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # -U first: a compiler or CPPFLAGS that sets another level would warn of a redefinition.
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                      "$<${optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
endif()
