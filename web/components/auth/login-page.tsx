"use client";

import { signIn } from "next-auth/react";
import Link from "next/link";
import { useRouter, useSearchParams } from "next/navigation";
import { useEffect, useRef, useState, type FormEvent } from "react";

import { Button } from "@/components/ui/button";
import { usePressGuard } from "@/components/ui/press-guard";
import { Input } from "@/components/ui/input";
import { isDesktopBuild } from "@/lib/api/client";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { toast } from "@/lib/toast";
import { cn } from "@/lib/utils";

import { GENERIC_ERROR, postAccountRequest, USE_GOOGLE_MESSAGE, withEmail } from "./account-requests";
import { AuthColumn, AuthError, GoogleMark, MismatchNote, PasswordChecklist, PasswordField, Spinner } from "./auth-parts";
import { signupError } from "./password-rules";

type Tab = "signin" | "signup";

const WRONG_CREDENTIALS = "Email ou mot de passe incorrect";

export function LoginPage() {
  const router = useRouter();
  const params = useSearchParams();
  const { status, login, loginWithCredentials, signup } = useTauriSession();
  const [desktop] = useState(isDesktopBuild);

  const [tab, setTab] = useState<Tab>(params.get("mode") === "signup" ? "signup" : "signin");
  const [name, setName] = useState("");
  const [email, setEmail] = useState(params.get("email") ?? "");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [showPasswords, setShowPasswords] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const guard = usePressGuard();
  const busy = guard.pending;

  // The confirmations of the e-mail and password pages, once per visit.
  const toastsShown = useRef(false);
  useEffect(() => {
    if (toastsShown.current) return;
    toastsShown.current = true;
    if (params.get("verified") === "true") toast.success("Email vérifié ! Vous pouvez maintenant vous connecter.");
    if (params.get("reset") === "true") toast.success("Mot de passe réinitialisé ! Vous pouvez maintenant vous connecter.");
  }, [params]);

  useEffect(() => {
    if (desktop && status === "authenticated") router.replace("/");
  }, [desktop, status, router]);

  const switchTab = (next: Tab) => {
    setTab(next);
    setError(null);
  };

  const submitSignup = async () => {
    const invalid = signupError(name, password, confirmation);
    if (invalid) {
      setError(invalid);
      return;
    }
    if (desktop) {
      const result = await signup(email, password, name);
      if (result.success) router.push(withEmail("/verify-email", email));
      else setError(result.error || GENERIC_ERROR);
      return;
    }
    const answer = await postAccountRequest("/api/auth/signup", { email, password, name });
    if (answer.ok) router.push(withEmail("/verify-email", email));
    else setError(answer.code === "USE_GOOGLE" ? USE_GOOGLE_MESSAGE : (answer.error ?? GENERIC_ERROR));
  };

  const signInFailed = (code: string | null | undefined, fallback: string) => {
    if (code === "EMAIL_NOT_VERIFIED") router.push(withEmail("/verify-email", email));
    else if (code === "USE_GOOGLE") setError(USE_GOOGLE_MESSAGE);
    else setError(fallback);
  };

  const submitSignin = async () => {
    if (desktop) {
      const result = await loginWithCredentials(email, password);
      // On success the session stores the token and leaves for "/".
      if (!result.success) signInFailed(result.code, result.error || WRONG_CREDENTIALS);
      return;
    }
    const result = await signIn("credentials", { email, password, redirect: false });
    if (!result || result.error) signInFailed(result?.error, WRONG_CREDENTIALS);
    else router.push("/backlog");
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    guard.run(async () => {
      setError(null);
      try {
        if (tab === "signup") await submitSignup();
        else await submitSignin();
      } catch {
        setError(GENERIC_ERROR);
      }
    });
  };

  const onGoogle = () => {
    if (desktop) void login();
    else void signIn("google", { callbackUrl: "/backlog" });
  };

  const waitlist = params.get("from") === "waitlist";
  const signingUp = tab === "signup";

  return (
    <AuthColumn>
      <div className="mb-8 text-center">
        <h1 className="text-3xl font-semibold tracking-tight">Quorvel</h1>
        {waitlist ? (
          <>
            <p className="mt-3 text-lg font-medium">Plus qu&apos;une étape...</p>
            <p className="mt-1 text-sm text-muted-foreground">Créez votre compte pour accéder à Quorvel.</p>
          </>
        ) : (
          <p className="mt-2 text-sm text-muted-foreground">Your minimal life planner</p>
        )}
      </div>

      <div role="tablist" className="mb-6 grid grid-cols-2 rounded-lg bg-surface p-1">
        {(
          [
            ["signin", "Connexion"],
            ["signup", "Inscription"],
          ] as const
        ).map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            onClick={() => switchTab(id)}
            className={cn(
              "rounded-md py-1.5 text-sm font-medium transition-colors",
              tab === id ? "bg-background text-foreground shadow-sm" : "text-muted-foreground hover:text-foreground",
            )}
          >
            {label}
          </button>
        ))}
      </div>

      <AuthError message={error} />

      <form onSubmit={onSubmit} className="space-y-3">
        {signingUp && (
          <Input
            type="text"
            placeholder="Nom complet"
            aria-label="Nom complet"
            value={name}
            onChange={(event) => setName(event.target.value)}
            disabled={busy}
            required
            autoComplete="name"
          />
        )}
        <Input
          type="email"
          placeholder="Email"
          aria-label="Email"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          disabled={busy}
          required
          autoComplete="email"
        />
        <PasswordField
          placeholder="Mot de passe"
          value={password}
          onChange={setPassword}
          visible={showPasswords}
          onToggleVisible={() => setShowPasswords((shown) => !shown)}
          disabled={busy}
          autoComplete={signingUp ? "new-password" : "current-password"}
        />
        {signingUp && <PasswordChecklist password={password} />}
        {signingUp && (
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
        )}
        {!signingUp && (
          <div className="text-right">
            <Link href="/forgot-password" className="text-sm text-muted-foreground hover:text-foreground hover:underline">
              Mot de passe oublié ?
            </Link>
          </div>
        )}
        <Button type="submit" className="w-full" disabled={busy}>
          {busy && <Spinner />}
          {signingUp ? "Créer un compte" : "Se connecter"}
        </Button>
      </form>

      <div className="my-6 flex items-center gap-3 text-xs text-muted-foreground">
        <span className="h-px flex-1 bg-border" />
        ou
        <span className="h-px flex-1 bg-border" />
      </div>

      <Button type="button" variant="outline" className="w-full" onClick={onGoogle} disabled={busy}>
        <GoogleMark />
        Continuer avec Google
      </Button>
    </AuthColumn>
  );
}
