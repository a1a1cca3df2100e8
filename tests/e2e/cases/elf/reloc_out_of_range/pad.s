; 5000 bytes (more than 64 words) before near_end, 9000 (more than 2K words) before far_end
        .text
        .global near_end, far_end
        .space  5000
near_end: ret
        .space  4000
far_end: ret
