# The data root of the install crash test, included by kill_loop.cmake: the suites it installs.
file(COPY "${SUITES}/wtk/FPDemo.jad" "${SUITES}/wtk/FPDemo.jar" "${SUITES}/wtk/Games.jad" "${SUITES}/wtk/Games.jar"
  DESTINATION "${root}/suites")
