# Engine side only. The test also carries the English translation alone under the same resource
# path, so that removing the full set leaves a program whose Japanese translation is missing.
orvane_add_test(tst_uilanguagemanager SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_uilanguagemanager.cpp"
  LIBS orvane_app)
get_property(orvane_qm_dir GLOBAL PROPERTY ORVANE_TRANSLATION_QM_DIR)
add_dependencies(tst_uilanguagemanager orvane_translation_files)
qt_add_resources(tst_uilanguagemanager "english_only"
  PREFIX "/i18n"
  BASE "${orvane_qm_dir}"
  FILES "${orvane_qm_dir}/plovis_en.qm")
