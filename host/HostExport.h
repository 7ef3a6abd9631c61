/*
 * Keeps marked classes and functions exported under hidden default visibility.
 */
#pragma once
#define HOST_EXPORT __attribute__((visibility("default")))
