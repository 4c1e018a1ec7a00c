# The Windows programs' icon: the notebook of the page's favicon, drawn from
# its SVG at every size Windows shows (windows/icon.py) into
# <build>/quaderno.ico, quaderno_icon, by the target program_icon.
include_guard(GLOBAL)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(quaderno_icon ${PROJECT_BINARY_DIR}/quaderno.ico)
add_custom_command(OUTPUT ${quaderno_icon}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/windows/icon.py ${PROJECT_SOURCE_DIR}/web/page/favicon.svg ${quaderno_icon}
  DEPENDS ${PROJECT_SOURCE_DIR}/windows/icon.py ${PROJECT_SOURCE_DIR}/web/page/favicon.svg
  COMMENT "Drawing the programs' icon"
  VERBATIM)
add_custom_target(program_icon DEPENDS ${quaderno_icon})
