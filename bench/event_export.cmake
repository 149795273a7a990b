# The drain benchmark acknowledges batches with a cpp-httplib server of its own.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLEXO_BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(bench_event_export PRIVATE PkgConfig::PLEXO_BENCH_HTTPLIB)
