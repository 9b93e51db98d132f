"use client";

import { AnimatePresence, motion } from "framer-motion";
import { CheckCircle2, KeyRound } from "lucide-react";
import { useRouter, useSearchParams } from "next/navigation";
import { useState, type FormEvent } from "react";

import { Button } from "@/components/ui/button";
import { usePressGuard } from "@/components/ui/press-guard";
import { CodeInput } from "@/components/ui/code-input";

import { CODE_EXPIRED_MESSAGE, GENERIC_ERROR, postAccountRequest } from "./account-requests";
import {
  AuthColumn,
  AuthError,
  BackLink,
  EmailRequired,
  MismatchNote,
  PasswordChecklist,
  PasswordField,
  ResendLine,
  Spinner,
  useCodeResend,
} from "./auth-parts";
import { isValidPassword, newPasswordError } from "./password-rules";
import { CODE_LENGTH } from "./verify-email-page";

type Step = "code" | "password";

export function ResetPasswordPage() {
  const email = useSearchParams().get("email");
  if (!email) {
    return (
      <EmailRequired text="Veuillez demander un code de réinitialisation." action="Demander un code" href="/forgot-password" />
    );
  }
  return <ResetPasswordFlow email={email} />;
}

function ResetPasswordFlow({ email }: { email: string }) {
  const router = useRouter();
  const [step, setStep] = useState<Step>("code");
  const [code, setCode] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [showPasswords, setShowPasswords] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const guard = usePressGuard();
  const busy = guard.pending;
  const { sending, cooldown, resend } = useCodeResend("/api/auth/forgot-password", email, {
    onError: setError,
    onSent: () => {
      setCode("");
      setStep("code");
    },
  });

  const backToCode = (message: string) => {
    setError(message);
    setCode("");
    setStep("code");
  };

  const verifyCode = (event: FormEvent) => {
    event.preventDefault();
    if (code.length !== CODE_LENGTH) return;
    guard.run(sendCode);
  };
  const sendCode = async () => {
    setError(null);
    try {
      const answer = await postAccountRequest("/api/auth/verify-reset-code", { email, code });
      if (answer.ok) {
        setStep("password");
        return;
      }
      setError(answer.code === "CODE_EXPIRED" ? CODE_EXPIRED_MESSAGE : (answer.error ?? "Code invalide"));
      setCode("");
    } catch {
      setError(GENERIC_ERROR);
    }
  };

  const resetPassword = (event: FormEvent) => {
    event.preventDefault();
    const invalid = newPasswordError(password, confirmation);
    if (invalid) {
      setError(invalid);
      return;
    }
    guard.run(sendPassword);
  };
  const sendPassword = async () => {
    setError(null);
    try {
      const answer = await postAccountRequest("/api/auth/reset-password", { email, code, password });
      if (answer.ok) router.push("/login?reset=true");
      else if (answer.code === "CODE_EXPIRED") backToCode("Code expiré. Veuillez recommencer.");
      else if (answer.code === "INVALID_CODE") backToCode("Code invalide. Veuillez recommencer.");
      else setError(answer.error ?? GENERIC_ERROR);
    } catch {
      setError(GENERIC_ERROR);
    }
  };

  const address = (
    <p className="text-sm font-medium" data-testid="code-address">
      {email}
    </p>
  );

  return (
    <AuthColumn>
      <AnimatePresence mode="wait" initial={false}>
        {step === "code" ? (
          <motion.div key="code" exit={{ opacity: 0, x: 20 }} transition={{ duration: 0.2 }}>
            <BackLink href="/login" />
            <div className="mb-6 flex flex-col items-center text-center">
              <div className="mb-4 flex h-12 w-12 items-center justify-center rounded-full bg-primary/10 text-primary">
                <KeyRound className="h-6 w-6" aria-hidden />
              </div>
              <h1 className="text-2xl font-semibold">Vérifier le code</h1>
              <p className="mt-2 text-sm text-muted-foreground">Entrez le code à 6 chiffres reçu par email.</p>
              {address}
            </div>
            <AuthError message={error} />
            <form onSubmit={verifyCode} className="space-y-4">
              <CodeInput length={CODE_LENGTH} value={code} onChange={setCode} disabled={busy} className="justify-center" />
              <Button type="submit" className="w-full" disabled={busy || code.length !== CODE_LENGTH}>
                {busy && <Spinner />}
                Vérifier le code
              </Button>
            </form>
            <div className="mt-4">
              <ResendLine sending={sending} cooldown={cooldown} onResend={() => void resend()} />
            </div>
          </motion.div>
        ) : (
          <motion.div key="password" initial={{ opacity: 0, x: 20 }} animate={{ opacity: 1, x: 0 }} transition={{ duration: 0.2 }}>
            <div className="mb-6 flex flex-col items-center text-center">
              <h1 className="text-2xl font-semibold">Nouveau mot de passe</h1>
              <p className="mt-2 text-sm text-muted-foreground">Choisissez votre nouveau mot de passe.</p>
              {address}
              <p className="mt-3 inline-flex items-center gap-1.5 text-sm font-medium text-green-600">
                <CheckCircle2 className="h-4 w-4" aria-hidden />
                Code vérifié
              </p>
            </div>
            <AuthError message={error} />
            <form onSubmit={resetPassword} className="space-y-3">
              <PasswordField
                placeholder="Nouveau mot de passe"
                value={password}
                onChange={setPassword}
                visible={showPasswords}
                onToggleVisible={() => setShowPasswords((shown) => !shown)}
                disabled={busy}
                autoComplete="new-password"
              />
              <PasswordChecklist password={password} />
              <div>
                <PasswordField
                  placeholder="Confirmer le mot de passe"
                  value={confirmation}
                  onChange={setConfirmation}
                  visible={showPasswords}
                  disabled={busy}
                  autoComplete="new-password"
                />
                <MismatchNote password={password} confirmation={confirmation} />
              </div>
              <Button
                type="submit"
                className="w-full"
                disabled={busy || !isValidPassword(password) || password !== confirmation}
              >
                {busy && <Spinner />}
                Réinitialiser le mot de passe
              </Button>
            </form>
          </motion.div>
        )}
      </AnimatePresence>
    </AuthColumn>
  );
}
