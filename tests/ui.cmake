# The real program in an X server with a tray host; skipped only when no X server can start.
add_test(NAME e2e_tray_click COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/tray_click.sh $<TARGET_FILE:dustlet>)
set_tests_properties(e2e_tray_click PROPERTIES LABELS "e2e" TIMEOUT 120 SKIP_RETURN_CODE 77)
# A first launch: the welcome flow over the whole screen, then the first-run hint.
add_test(NAME e2e_first_launch COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/first_launch.sh $<TARGET_FILE:dustlet>)
set_tests_properties(e2e_first_launch PROPERTIES LABELS "e2e" TIMEOUT 120 SKIP_RETURN_CODE 77)
# A first launch without a tray: the welcome flow with Return alone, then no hint but the panel window.
add_test(NAME e2e_no_tray_first_launch COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/no_tray_first_launch.sh $<TARGET_FILE:dustlet>)
set_tests_properties(e2e_no_tray_first_launch PROPERTIES LABELS "e2e" TIMEOUT 120 SKIP_RETURN_CODE 77)
# Started twice, the program runs once; a crash leaves nothing that blocks the next start.
add_test(NAME e2e_single_instance COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/single_instance.sh $<TARGET_FILE:dustlet>)
set_tests_properties(e2e_single_instance PROPERTIES LABELS "e2e" TIMEOUT 120 SKIP_RETURN_CODE 77)
# SIGTERM during a clearing of 20,000 files is a Quit: status 0, and everything moved is recorded.
add_executable(history_check e2e/HistoryCheck.cpp)
target_link_libraries(history_check PRIVATE dustlet_core)
target_include_directories(history_check PRIVATE support)
add_test(NAME e2e_quit_signals COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/quit_signals.sh $<TARGET_FILE:dustlet> $<TARGET_FILE:history_check>)
set_tests_properties(e2e_quit_signals PROPERTIES LABELS "e2e" TIMEOUT 300 SKIP_RETURN_CODE 77)
# Asks an X11 window to close as a window manager's close button does; and a stand-in
# StatusNotifier tray and assistive tool on a session bus.
if(TARGET PkgConfig::XCB)
  add_executable(close_window e2e/CloseWindow.cpp)
  target_link_libraries(close_window PRIVATE PkgConfig::XCB)
endif()
add_executable(tray_host e2e/TrayHost.cpp)
set_target_properties(tray_host PROPERTIES AUTOMOC ON)
target_link_libraries(tray_host PRIVATE Qt6::Core Qt6::DBus)
if(TARGET PkgConfig::XCB)
  # Without a tray the panel window is the program: closing it ends the process; a welcome
  # window the desktop closes brings it.
  add_test(NAME e2e_no_tray COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/no_tray.sh $<TARGET_FILE:dustlet> $<TARGET_FILE:close_window>)
  set_tests_properties(e2e_no_tray PROPERTIES LABELS "e2e" TIMEOUT 120 SKIP_RETURN_CODE 77)
  # A StatusNotifier tray: the panel at the place the tray tells, in the accessibility tree, and
  # the program's window while the tray is gone.
  add_test(NAME e2e_status_notifier COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/status_notifier.sh $<TARGET_FILE:dustlet>
    $<TARGET_FILE:tray_host> $<TARGET_FILE:close_window>)
  set_tests_properties(e2e_status_notifier PROPERTIES LABELS "e2e" TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
# The welcome flow walked page by page while an assistive tool reads the whole tree all along.
add_test(NAME e2e_welcome_accessibility COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/welcome_accessibility.sh
  $<TARGET_FILE:dustlet> $<TARGET_FILE:tray_host>)
set_tests_properties(e2e_welcome_accessibility PROPERTIES LABELS "e2e" TIMEOUT 300 SKIP_RETURN_CODE 77)
# On a Wayland compositor (headless weston), with and without XWayland and a StatusNotifier tray;
# skipped only when weston can't start.
# A put-back of 20,000 files in the real program, interrupted by SIGTERM, SIGHUP, SIGTERM and
# SIGINT, and kill -9: the history offers what is in the Trash, before and after a start.
add_test(NAME e2e_put_back_signals COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/put_back_signals.sh $<TARGET_FILE:dustlet>
  $<TARGET_FILE:history_check> $<TARGET_FILE:tray_host>)
set_tests_properties(e2e_put_back_signals PROPERTIES LABELS "e2e" TIMEOUT 600 SKIP_RETURN_CODE 77)
add_test(NAME e2e_wayland COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wayland.sh $<TARGET_FILE:dustlet> $<TARGET_FILE:tray_host>)
set_tests_properties(e2e_wayland PROPERTIES LABELS "e2e" TIMEOUT 180 SKIP_RETURN_CODE 77)
# dustlet-render: --help draws nothing, and every picture comes out the same in two runs.
add_test(NAME render_same_twice COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/render/same_twice.sh $<TARGET_FILE:dustlet-render>)
set_tests_properties(render_same_twice PROPERTIES LABELS "ui" TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
# The windows against a small screen: tst_ScreenFit runs at 1600 × 1000 with every length doubled
# (a desktop font setting of 192 dpi); here again at 1280 × 800 with one and a half times and twice,
# and on both screens with a large application font instead (the largest on the smaller screen);
# the panel and the welcome flow on the smallest of them in German too (":de"), whose texts are
# longer.
set(screenfit_german_rows)
foreach(row "panel window" "panel window, developer mode" "panel under the icon"
        "panel under the icon, developer mode" "panel window, developer mode, warning"
        "panel under the icon, warning" "welcome, page 1" "welcome, page 2" "welcome, page 3"
        "welcome, page 4")
  list(APPEND screenfit_german_rows "windowFitsTheScreen:${row}")
endforeach()
foreach(variant "1280x800@144" "1280x800@192" "1600x1000@96,26px" "1280x800@96,20px" "1280x800@96,26px"
        "1280x800@192:de" "1280x800@96,26px:de")
  string(REPLACE ":" ";" parts "${variant}")
  list(GET parts 0 screen)
  set(language "en")
  set(rows)
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 language)
    set(rows ${screenfit_german_rows})
  endif()
  string(REGEX REPLACE "[^0-9a-z]+" "_" suffix "${variant}")
  add_test(NAME tst_ScreenFit_${suffix} COMMAND tst_ScreenFit ${rows})
  set_tests_properties(tst_ScreenFit_${suffix} PROPERTIES LABELS "ui" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANGUAGE=${language};DUSTLET_TEST_SCREEN=${screen}")
endforeach()
# The panel at the icon ends inside the screen's real pixels where the toolkit scales by 1.5 and 2.
foreach(scale 1.5 2)
  string(REPLACE "." "_" suffix "${scale}")
  add_test(NAME tst_MenuBarExtra_scale_${suffix} COMMAND tst_MenuBarExtra thePanelEndsInsideTheScreenAtAnyScale)
  set_tests_properties(tst_MenuBarExtra_scale_${suffix} PROPERTIES LABELS "ui" TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QT_SCALE_FACTOR=${scale}")
endforeach()
