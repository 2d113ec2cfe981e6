// The host layer: the platform services the portable layers call.
