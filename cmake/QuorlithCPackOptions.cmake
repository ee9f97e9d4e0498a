# Read by cpack before it makes each package. CPack's DEB generator puts the package summary in
# front of a component's description unless the summary is CPack's default; each Quorlith
# package's description starts with a synopsis of its own, so the default is put back here.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
