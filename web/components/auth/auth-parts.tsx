"use client";

import { AnimatePresence, motion } from "framer-motion";
import { AlertCircle, ArrowLeft, Check, Eye, EyeOff, Loader2 } from "lucide-react";
import Link from "next/link";
import { useEffect, useRef, useState, type ReactNode } from "react";

import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { cn } from "@/lib/utils";

import { GENERIC_ERROR, postAccountRequest } from "./account-requests";
import { PASSWORD_RULES } from "./password-rules";

// The pieces the sign-in, sign-up, password and e-mail pages share.

/** The page's column: at most 28rem wide, fading and scaling in. */
export function AuthColumn({ children }: { children: ReactNode }) {
  return (
    <motion.div
      className="w-full max-w-md px-6"
      initial={{ opacity: 0, scale: 0.95 }}
      animate={{ opacity: 1, scale: 1 }}
      transition={{ duration: 0.3 }}
    >
      {children}
    </motion.div>
  );
}

export function EmailRequired({ text, action, href }: { text: string; action: string; href: string }) {
  return (
    <AuthColumn>
      <div className="space-y-4 text-center">
        <h1 className="text-2xl font-semibold">Email requis</h1>
        <p className="text-sm text-muted-foreground">{text}</p>
        <Button asChild className="w-full">
          <Link href={href}>{action}</Link>
        </Button>
      </div>
    </AuthColumn>
  );
}

export function BackLink({ href, label }: { href: string; label?: string }) {
  return (
    <Link
      href={href}
      aria-label={label ?? "Retour à la connexion"}
      className="mb-6 inline-flex items-center gap-1.5 text-sm text-muted-foreground hover:text-foreground"
    >
      <ArrowLeft className="h-4 w-4" aria-hidden />
      {label}
    </Link>
  );
}

/** The error box above the form; slides open when there is an error and closes when it is cleared. */
export function AuthError({ message }: { message: string | null }) {
  return (
    <AnimatePresence initial={false}>
      {message && (
        <motion.div
          key="error"
          initial={{ height: 0, opacity: 0 }}
          animate={{ height: "auto", opacity: 1 }}
          exit={{ height: 0, opacity: 0 }}
          transition={{ duration: 0.2 }}
          className="overflow-hidden"
        >
          <div
            role="alert"
            data-testid="auth-error"
            className="mb-4 flex items-start gap-2 rounded-lg border border-destructive/30 bg-destructive/10 px-3 py-2.5 text-sm text-destructive"
          >
            <AlertCircle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
            <span>{message}</span>
          </div>
        </motion.div>
      )}
    </AnimatePresence>
  );
}

export function Spinner({ className }: { className?: string }) {
  return <Loader2 aria-hidden className={cn("h-4 w-4 animate-spin", className)} />;
}

interface PasswordFieldProps {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  visible: boolean;
  disabled?: boolean;
  /** Draws the eye button that shows or hides the passwords. */
  onToggleVisible?: () => void;
  autoComplete?: string;
}

export function PasswordField({ value, onChange, placeholder, visible, disabled, onToggleVisible, autoComplete }: PasswordFieldProps) {
  return (
    <div className="relative">
      <Input
        type={visible ? "text" : "password"}
        placeholder={placeholder}
        aria-label={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        disabled={disabled}
        required
        autoComplete={autoComplete}
        className={onToggleVisible ? "pr-10" : undefined}
      />
      {onToggleVisible && (
        <button
          type="button"
          onClick={onToggleVisible}
          disabled={disabled}
          aria-label={visible ? "Masquer le mot de passe" : "Afficher le mot de passe"}
          className="absolute right-3 top-1/2 -translate-y-1/2 text-muted-foreground hover:text-foreground disabled:opacity-50"
        >
          {visible ? <EyeOff className="h-4 w-4" /> : <Eye className="h-4 w-4" />}
        </button>
      )}
    </div>
  );
}

/** The password rules, each green once met; shown while a new password is being typed. */
export function PasswordChecklist({ password }: { password: string }) {
  if (password === "") return null;
  const met = PASSWORD_RULES.map((rule) => rule.test(password));
  const all = met.every(Boolean);
  return (
    <div data-testid="password-checklist" className="rounded-lg bg-surface px-3 py-2.5 text-xs">
      <p className={cn("mb-1.5 font-medium", all ? "text-green-600" : "text-muted-foreground")} data-met={all}>
        Le mot de passe doit contenir:
      </p>
      <ul className="space-y-1">
        {PASSWORD_RULES.map((rule, index) => (
          <li
            key={rule.text}
            data-met={met[index]}
            className={cn("flex items-center gap-1.5", met[index] ? "text-green-600" : "text-muted-foreground")}
          >
            <Check className={cn("h-3 w-3", !met[index] && "opacity-30")} aria-hidden />
            {rule.text}
          </li>
        ))}
      </ul>
    </div>
  );
}

export function MismatchNote({ password, confirmation }: { password: string; confirmation: string }) {
  if (confirmation === "" || confirmation === password) return null;
  return <p className="mt-1.5 text-xs text-destructive">Les mots de passe ne correspondent pas</p>;
}

/** Google's "G". */
export function GoogleMark({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 24 24" aria-hidden className={cn("h-4 w-4", className)}>
      <path fill="#4285F4" d="M23.5 12.27c0-.85-.08-1.67-.22-2.45H12v4.64h6.45a5.52 5.52 0 0 1-2.4 3.62v3h3.88c2.27-2.09 3.57-5.17 3.57-8.81Z" />
      <path fill="#34A853" d="M12 24c3.24 0 5.96-1.07 7.94-2.91l-3.88-3c-1.08.72-2.45 1.15-4.06 1.15-3.12 0-5.77-2.11-6.71-4.95H1.28v3.1A12 12 0 0 0 12 24Z" />
      <path fill="#FBBC05" d="M5.29 14.29A7.2 7.2 0 0 1 4.91 12c0-.8.14-1.57.38-2.29v-3.1H1.28A12 12 0 0 0 0 12c0 1.94.46 3.77 1.28 5.39l4.01-3.1Z" />
      <path fill="#EA4335" d="M12 4.77c1.76 0 3.34.61 4.59 1.8l3.44-3.44A11.5 11.5 0 0 0 12 0 12 12 0 0 0 1.28 6.61l4.01 3.1C6.23 6.88 8.88 4.77 12 4.77Z" />
    </svg>
  );
}

export const RESEND_COOLDOWN_SECONDS = 60;

/**
 * The resend button's cool-down: counts down once a second after `start`, with
 * a one-second timeout re-armed while the count is above 0 and cancelled when
 * the page goes.
 */
function useResendCooldown() {
  const [seconds, setSeconds] = useState(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    if (seconds <= 0) return;
    timer.current = setTimeout(() => setSeconds((s) => s - 1), 1000);
    return () => {
      if (timer.current) clearTimeout(timer.current);
    };
  }, [seconds]);
  return { seconds, start: () => setSeconds(RESEND_COOLDOWN_SECONDS) };
}

/**
 * Asks the service to send a new code to `email`: the sending state, the
 * cool-down that follows a success, and the error text of a failure.
 */
export function useCodeResend(path: string, email: string, handlers: { onError: (message: string | null) => void; onSent: () => void }) {
  const [sending, setSending] = useState(false);
  const cooldown = useResendCooldown();
  const resend = async () => {
    setSending(true);
    handlers.onError(null);
    try {
      const answer = await postAccountRequest(path, { email });
      if (answer.ok) {
        cooldown.start();
        handlers.onSent();
      } else {
        handlers.onError(answer.error ?? GENERIC_ERROR);
      }
    } catch {
      handlers.onError(GENERIC_ERROR);
    } finally {
      setSending(false);
    }
  };
  return { sending, cooldown: cooldown.seconds, resend };
}

interface ResendLineProps {
  sending: boolean;
  cooldown: number;
  onResend: () => void;
}

export function ResendLine({ sending, cooldown, onResend }: ResendLineProps) {
  const waiting = sending || cooldown > 0;
  return (
    <p className="text-center text-sm text-muted-foreground">
      Vous n&apos;avez pas reçu le code ?{" "}
      <button
        type="button"
        onClick={() => !waiting && onResend()}
        disabled={waiting}
        data-testid="resend-code"
        className="inline-flex items-center gap-1 font-medium text-primary hover:underline disabled:cursor-default disabled:text-muted-foreground disabled:no-underline"
      >
        {sending ? (
          <>
            <Spinner className="h-3 w-3" />
            Envoi...
          </>
        ) : cooldown > 0 ? (
          `Renvoyer dans ${cooldown}s`
        ) : (
          "Renvoyer le code"
        )}
      </button>
    </p>
  );
}
