# cmake -DTURTLE=<bundle>/dsp.ttl -P KivLv2Turtle.cmake
#
# Two mends to the plug-in description that JUCE's LV2 wrapper writes:
#
# - It declares the audio input of a bus that is off by default as
#   lv2:connectionOptional, yet copies from that port on every run without a
#   null check, so a host that takes it at its word and leaves the port
#   unconnected crashes the plug-in. The wrapper enables every bus anyway, so
#   the input is declared as a port the host must connect.
# - Without a company website and address it writes the empty IRI <> for the
#   maker's homepage and mailbox, which resolves to the Turtle file itself and
#   is what hosts then show; those two lines go.
if(NOT TURTLE)
    message(FATAL_ERROR "usage: cmake -DTURTLE=<dsp.ttl> -P KivLv2Turtle.cmake")
endif()

file(READ "${TURTLE}" content)
# Each port is one bracketed block, so the match stays inside an input's block.
string(REGEX REPLACE
    "(a lv2:InputPort , lv2:AudioPort ;[^]]*)\n[ \t]*lv2:portProperty lv2:connectionOptional ;"
    "\\1" fixed "${content}")
string(REGEX REPLACE "\n[ \t]*foaf:(homepage|mbox) <> ;" "" fixed "${fixed}")
if(NOT fixed STREQUAL content)
    file(WRITE "${TURTLE}" "${fixed}")
endif()
