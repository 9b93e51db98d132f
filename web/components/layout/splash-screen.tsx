"use client";

import { motion, type AnimationDefinition } from "framer-motion";
import { useEffect, useState } from "react";

// The splash that opens the dashboard: shown for at least SPLASH_MIN_MS, then
// until the session is ready, then faded out over SPLASH_FADE_MS. Only the
// end of that fade removes it; the logo's own animations end earlier.

export const SPLASH_MIN_MS = 2500;
export const SPLASH_FADE_MS = 500;
/**
 * The page-wide override of the minimum: a number of milliseconds, zero or more, in this window
 * slot (the browser tests set it before the page loads, so that a page under test does not sit
 * behind the logo; the splash's own tests leave it unset).
 */
export const SPLASH_MIN_OVERRIDE = "__quorvelSplashMinMs";

/** How long the splash stays at least: the override when one is set, else `SPLASH_MIN_MS`. */
export function splashMinMs(): number {
  if (typeof window === "undefined") return SPLASH_MIN_MS;
  const value = (window as unknown as Record<string, unknown>)[SPLASH_MIN_OVERRIDE];
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : SPLASH_MIN_MS;
}

const ORANGE_FROM = "#F47C5A";
const ORANGE_TO = "#E66641";
const CHECK_GREEN = "#5AE06E";

export interface SplashScreenProps {
  /** The session has a signed-in user. */
  isReady: boolean;
  /** Called once the fade-out has ended. */
  onFinished: () => void;
}

export function SplashScreen({ isReady, onFinished }: SplashScreenProps) {
  const [timeUp, setTimeUp] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setTimeUp(true), splashMinMs());
    return () => clearTimeout(timer);
  }, []);

  const fading = timeUp && isReady;
  const onAnimationComplete = (definition: AnimationDefinition) => {
    if (fading && typeof definition === "object" && (definition as { opacity?: number }).opacity === 0) onFinished();
  };

  return (
    <motion.div
      data-testid="splash-screen"
      data-state={fading ? "fading" : "shown"}
      className="fixed inset-0 z-[9999] flex items-center justify-center bg-background"
      initial={{ opacity: 1 }}
      animate={{ opacity: fading ? 0 : 1 }}
      transition={{ duration: SPLASH_FADE_MS / 1000, ease: "easeOut" }}
      style={{ pointerEvents: fading ? "none" : "auto" }}
      onAnimationComplete={onAnimationComplete}
    >
      <SplashLogo />
    </motion.div>
  );
}

const drop = (delay: number) => ({
  initial: { y: -90, opacity: 0 },
  animate: { y: 0, opacity: 1 },
  transition: { delay, duration: 0.6, type: "spring" as const, bounce: 0.35 },
});

function Card({ x, y, rotate, delay, lines }: { x: number; y: number; rotate: number; delay: number; lines: number[] }) {
  return (
    <motion.g {...drop(delay)}>
      <g transform={`translate(${x} ${y}) rotate(${rotate} 40 30)`}>
        <rect width="80" height="60" rx="8" fill="#ffffff" stroke="#f1d5cb" strokeWidth="1.5" />
        {lines.map((width, index) => (
          <rect key={index} x="12" y={14 + index * 12} width={width} height="5" rx="2.5" fill="#eadfdb" />
        ))}
      </g>
    </motion.g>
  );
}

/** The product's logo: a wallet with eyes, holding three task cards, the front one checked. */
function SplashLogo() {
  return (
    <motion.svg
      aria-label="Quorvel"
      role="img"
      viewBox="0 0 200 200"
      style={{ width: "min(280px, 70vw)", height: "min(280px, 70vw)" }}
      initial={{ y: -160, opacity: 0 }}
      animate={{ y: 0, opacity: 1 }}
      transition={{ delay: 0.1, duration: 0.7, type: "spring", bounce: 0.45 }}
    >
      <defs>
        <linearGradient id="splash-orange" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0%" stopColor={ORANGE_FROM} />
          <stop offset="100%" stopColor={ORANGE_TO} />
        </linearGradient>
      </defs>

      <Card x={34} y={42} rotate={-10} delay={0.3} lines={[44, 30]} />
      <Card x={66} y={34} rotate={8} delay={0.6} lines={[50, 36]} />
      <motion.g {...drop(0.9)}>
        <g transform="translate(50 46)">
          <rect width="86" height="64" rx="9" fill="#ffffff" stroke="#f1d5cb" strokeWidth="1.5" />
          <rect x="12" y="14" width="40" height="5" rx="2.5" fill="#eadfdb" />
          <rect x="12" y="26" width="28" height="5" rx="2.5" fill="#eadfdb" />
          <motion.circle
            cx="66"
            cy="20"
            r="11"
            fill={CHECK_GREEN}
            initial={{ scale: 0 }}
            animate={{ scale: [0, 1.25, 1] }}
            transition={{ delay: 1.3, duration: 0.35 }}
            style={{ transformOrigin: "66px 20px" }}
          />
          <motion.path
            d="M60.5 20.5 L64.5 24.5 L71.5 16.5"
            fill="none"
            stroke="#ffffff"
            strokeWidth="3"
            strokeLinecap="round"
            strokeLinejoin="round"
            pathLength={1}
            strokeDasharray="1"
            initial={{ strokeDashoffset: 1 }}
            animate={{ strokeDashoffset: 0 }}
            transition={{ delay: 1.5, duration: 0.3, ease: "easeOut" }}
          />
        </g>
      </motion.g>

      <motion.g
        initial={{ scaleY: 1 }}
        animate={{ scaleY: [1, 0.9, 1.05, 1] }}
        transition={{ delay: 1.0, duration: 0.45 }}
        style={{ transformOrigin: "100px 176px" }}
      >
        <path d="M28 96 Q28 88 36 88 L164 88 Q172 88 172 96 L172 168 Q172 176 164 176 L36 176 Q28 176 28 168 Z" fill="url(#splash-orange)" />
        <path d="M28 104 L172 104" stroke={ORANGE_TO} strokeOpacity="0.45" strokeWidth="2" />
        <rect x="140" y="118" width="32" height="26" rx="6" fill={ORANGE_TO} />
        <circle cx="156" cy="131" r="4" fill="#ffffff" fillOpacity="0.85" />
        <Eye cx={78} />
        <Eye cx={112} />
      </motion.g>
    </motion.svg>
  );
}

function Eye({ cx }: { cx: number }) {
  return (
    <g>
      <circle cx={cx} cy="136" r="11" fill="#ffffff" />
      <motion.circle
        cx={cx}
        cy="137"
        r="5"
        fill="#3b1f16"
        animate={{ x: [0, -4, 0, 4, 0] }}
        transition={{ delay: 1.8, duration: 3, repeat: Infinity, ease: "easeInOut" }}
      />
    </g>
  );
}
